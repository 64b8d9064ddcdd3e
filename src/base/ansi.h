// Byte rules of the system's ANSI code page that the program needs without
// asking Windows: which bytes lead a double-byte character, and where a file
// name starts within a path.
#pragma once

#include <array>
#include <string_view>

namespace nuvo {

class LeadBytes {
public:
    LeadBytes() { flags_.fill(false); }

    // Marks first..last (inclusive) as lead bytes, as a GetCPInfo range pair does.
    void AddRange(unsigned char first, unsigned char last) {
        for (unsigned b = first; b <= last; ++b) {
            flags_[b] = true;
        }
    }

    bool operator()(char byte) const { return flags_[static_cast<unsigned char>(byte)]; }

private:
    std::array<bool, 256> flags_;
};

// The lead-byte ranges of code page 932 (Shift_JIS): 81-9F and E0-FC.
LeadBytes ShiftJisLeadBytes();

// True when the byte at index is the second byte of a double-byte character:
// the run of lead bytes directly before it has odd length.
bool IsTrailByte(std::string_view text, std::size_t index, const LeadBytes& lead);

// The part of path after its last separator byte (any byte of separators that
// is not the second byte of a double-byte character), or path itself.
std::string_view FileNamePart(std::string_view path, std::string_view separators,
                              const LeadBytes& lead);

}  // namespace nuvo
