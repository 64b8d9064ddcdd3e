#include "base/messages.h"

namespace nuvo {

MessageId IoMessage(std::uint32_t number) {
    switch (number) {
        case 2: return IDS_IO_FILE_NOT_FOUND;
        case 3: return IDS_IO_INVALID_NAME;
        case 4: return IDS_IO_TOO_MANY_OPEN;
        case 5: return IDS_IO_ACCESS_DENIED;
        case 100: return IDS_IO_READ_PAST_END;
        case 101: return IDS_IO_DISK_FULL;
        case 106: return IDS_IO_NOT_NUMERIC;
        default: return IDS_IO_OTHER;
    }
}

}  // namespace nuvo
