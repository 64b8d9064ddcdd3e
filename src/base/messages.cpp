/*
 * Turns I/O error numbers into message ids, and message ids into texts, as two separate steps.
 * IoMessage runs while an I/O failure is being built, so the Failure carries a plain number;
 * MessageText finds the bytes for such an id later. A new message needs an id, a text and a case
 * in MessageText, and forgetting the case gives an empty text rather than a build error.
 */
#include "base/messages.h"

#include "base/report_texts.h"

namespace nuvo {

// The cases are error numbers, not message ids, though the two ranges overlap: error 101 is a full
// disk, while id 101 is exhausted memory.
MessageId IoMessage(std::uint32_t number) {
    switch (number) {
        case 2: return IDS_IO_FILE_NOT_FOUND;
        case 3: return IDS_IO_INVALID_NAME;
        case 4: return IDS_IO_TOO_MANY_OPEN;
        case 5: return IDS_IO_ACCESS_DENIED;
        case 100: return IDS_IO_READ_PAST_END;
        case 101: return IDS_IO_DISK_FULL;
        case 106: return IDS_IO_NOT_NUMERIC;
        // Error 32, for example, gets the catch-all; InOutFailure keeps the 32 itself in the
        // Failure's number.
        default: return IDS_IO_OTHER;
    }
}

std::string_view ReportTemplate() { return report::kReportTemplate; }

std::string_view MessageText(MessageId id) {
    switch (id) {
        case IDS_OUT_OF_MEMORY: return report::kReportOutOfMemory;
        case IDS_CLIPBOARD_BUSY: return report::kReportClipboardBusy;
        case IDS_IO_FILE_NOT_FOUND: return report::kReportFileNotFound;
        case IDS_IO_INVALID_NAME: return report::kReportInvalidName;
        case IDS_IO_TOO_MANY_OPEN: return report::kReportTooManyOpen;
        case IDS_IO_ACCESS_DENIED: return report::kReportAccessDenied;
        case IDS_IO_READ_PAST_END: return report::kReportReadPastEnd;
        case IDS_IO_DISK_FULL: return report::kReportDiskFull;
        case IDS_IO_NOT_NUMERIC: return report::kReportNotNumeric;
        // FormatReport appends a message as it stands, so the %d in this text has to be filled
        // before it is passed there.
        case IDS_IO_OTHER: return report::kReportIoOther;
        case IDS_ACCESS_VIOLATION: return report::kReportAccessViolation;
        case IDS_STACK_OVERFLOW: return report::kReportStackOverflow;
        case IDS_EXTERNAL_EXCEPTION: return report::kReportExternalException;
        case IDS_TEXT_NOT_DELIVERED: return report::kReportTextNotDelivered;
        case IDS_FILES_NOT_DELIVERED: return report::kReportFilesNotDelivered;
        case IDS_FILES_UNREADABLE: return report::kReportFilesUnreadable;
        case IDS_NO_PICTURE: return report::kReportNoPicture;
        case IDS_PICTURE_UNREADABLE: return report::kReportPictureUnreadable;
        case IDS_PICTURE_TO_CONSOLE: return report::kReportPictureToConsole;
        case IDS_PICTURE_NOT_DELIVERED: return report::kReportPictureNotDelivered;
        case IDS_PICTURE_UNDECODABLE: return report::kReportPictureUndecodable;
        case IDS_DATA_NOT_DELIVERED: return report::kReportDataNotDelivered;
        case IDS_NO_HTML: return report::kReportNoHtml;
        case IDS_HTML_UNREADABLE: return report::kReportHtmlUnreadable;
        case IDS_HTML_NOT_DELIVERED: return report::kReportHtmlNotDelivered;
        case IDS_NO_RTF: return report::kReportNoRtf;
        case IDS_RTF_NOT_DELIVERED: return report::kReportRtfNotDelivered;
        // A cancel's message 0 ends here, and FullStop adds nothing to the empty text.
        default: return {};
    }
}

}  // namespace nuvo
