// Which message a failure shows. The texts live in the string table of the
// executable and are loaded in the system's ANSI code page when reported.
#pragma once

#include <cstdint>

#include "base/failure.h"
#include "base/resource_ids.h"

namespace nuvo {

inline constexpr MessageId kReportTemplate = IDS_REPORT_TEMPLATE;
inline constexpr MessageId kOutOfMemoryMessage = IDS_OUT_OF_MEMORY;
inline constexpr MessageId kClipboardBusyMessage = IDS_CLIPBOARD_BUSY;
inline constexpr MessageId kTextNotDeliveredMessage = IDS_TEXT_NOT_DELIVERED;

// The message of an input/output failure by its error number. The catch-all
// text carries a %d that the report fills with the number.
MessageId IoMessage(std::uint32_t number);

}  // namespace nuvo
