// Copies of the short byte runs that lines mostly are. Done in place: they
// cost less than a call of the C runtime's memcpy, which is slow in some
// (Wine's msvcrt among them).
#pragma once

#include <cstddef>
#include <cstring>

namespace nuvo {

// Exactly N bytes, as a few plain moves.
template <std::size_t N>
inline void MoveBytes(char* to, const char* from) {
    char bytes[N];
    std::memcpy(bytes, from, N);
    std::memcpy(to, bytes, N);
}

// n bytes; lengths up to 32 as two overlapping fixed-size moves.
inline void CopyBytes(char* to, const char* from, std::size_t n) {
    if (n > 32) {
        std::memcpy(to, from, n);
    } else if (n >= 16) {
        MoveBytes<16>(to, from);
        MoveBytes<16>(to + n - 16, from + n - 16);
    } else if (n >= 8) {
        MoveBytes<8>(to, from);
        MoveBytes<8>(to + n - 8, from + n - 8);
    } else if (n >= 4) {
        MoveBytes<4>(to, from);
        MoveBytes<4>(to + n - 4, from + n - 4);
    } else if (n != 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

}  // namespace nuvo
