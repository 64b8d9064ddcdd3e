// Which message a failure shows, and the report's texts: Shift_JIS bytes in
// the program, the same under every system locale.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/failure.h"
#include "base/resource_ids.h"

namespace nuvo {

inline constexpr MessageId kOutOfMemoryMessage = IDS_OUT_OF_MEMORY;
inline constexpr MessageId kClipboardBusyMessage = IDS_CLIPBOARD_BUSY;
inline constexpr MessageId kTextNotDeliveredMessage = IDS_TEXT_NOT_DELIVERED;
inline constexpr MessageId kFileListNotDeliveredMessage = IDS_FILES_NOT_DELIVERED;
inline constexpr MessageId kFileListUnreadableMessage = IDS_FILES_UNREADABLE;
inline constexpr MessageId kNoPictureMessage = IDS_NO_PICTURE;
inline constexpr MessageId kPictureUnreadableMessage = IDS_PICTURE_UNREADABLE;
inline constexpr MessageId kPictureToConsoleMessage = IDS_PICTURE_TO_CONSOLE;
inline constexpr MessageId kPictureNotDeliveredMessage = IDS_PICTURE_NOT_DELIVERED;
inline constexpr MessageId kPictureUndecodableMessage = IDS_PICTURE_UNDECODABLE;
inline constexpr MessageId kDataNotDeliveredMessage = IDS_DATA_NOT_DELIVERED;
inline constexpr MessageId kNoHtmlMessage = IDS_NO_HTML;
inline constexpr MessageId kHtmlUnreadableMessage = IDS_HTML_UNREADABLE;
inline constexpr MessageId kHtmlNotDeliveredMessage = IDS_HTML_NOT_DELIVERED;
inline constexpr MessageId kNoRtfMessage = IDS_NO_RTF;
inline constexpr MessageId kRtfNotDeliveredMessage = IDS_RTF_NOT_DELIVERED;

// The message of an input/output failure by its error number. The catch-all
// text carries a %d that the report fills with the number.
MessageId IoMessage(std::uint32_t number);

// The report's first line, "%s がモジュール %s の %p で発生しました。": the
// kind, the module and the address fill its placeholders.
std::string_view ReportTemplate();

// The text of message id; empty for 0 and for a number that names none.
std::string_view MessageText(MessageId id);

}  // namespace nuvo
