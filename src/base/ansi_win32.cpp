/*
 * Builds the lead-byte table of the thread locale's ANSI code page on first use and hands out that
 * same table afterwards.
 */
#include "base/ansi_win32.h"

#include <windows.h>

#include <cstdlib>

namespace nuvo {

namespace {

LeadBytes AskLeadBytes() {
    LeadBytes lead;
    char codePage[8] = {};
    if (GetLocaleInfoA(GetThreadLocale(), LOCALE_IDEFAULTANSICODEPAGE, codePage, sizeof codePage) ==
        0) {
        return lead;
    }
    CPINFO info;
    if (!GetCPInfo(static_cast<UINT>(std::strtoul(codePage, nullptr, 10)), &info)) {
        return lead;
    }
    // Pairs of first and last byte end at a zero, so a single-byte code page adds none.
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
        lead.AddRange(info.LeadByte[i], info.LeadByte[i + 1]);
    }
    return lead;
}

}  // namespace

const LeadBytes& SystemLeadBytes() {
    static const LeadBytes lead = AskLeadBytes();
    return lead;
}

}  // namespace nuvo
