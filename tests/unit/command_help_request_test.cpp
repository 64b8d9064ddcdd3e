#include <gtest/gtest.h>

#include <string>

#include "command/help_request.h"

namespace nuvo {
namespace {

struct RequestCase {
    const char* arguments;  // what follows the program name
    HelpRequest request;
};

const RequestCase kRequestCases[] = {
    {"", 9},
    {"\"\"", 9},
    {"/?", 2},
    {"-?", 2},
    {"+?", 2},
    {"/?x", 0},
    {"/??", 3},
    {"-???", 3},
    {"+??abc", 3},
    {"/??x", 3},
    {"??", 8},
    {"??x", 8},
    {"?", 7},
    {"?x", 0},
    {"/HELP", 1},
    {"-Help", 1},
    {"+hElP", 1},
    {"/helpme", 0},
    {"/hel", 0},
    {"HELP", 6},
    {"help", 6},
    {"helper", 0},
    {"x", 0},
    {"/H /T", 0},
    {"x /?", 2},    // the second argument decides
    {"/? /??", 2},  // the first help request decides
    {"/?? /?", 3},
    {"help /??", 6},
    {"?x ?? /?", 8},
    {"/H /?", 2},
    {"/?? /H", 3},
    {"\"/?\"", 2},  // quotes go before any test
    {"\"/\"\"?\"", 2},
    {"/ ?", 7},
    {"\"/? \"", 0},
    {"\x81^?", 0},  // a full-width slash
    {"\x81H\x81"
     "E\x81L\x81P",
     0},
    {"\x81\"/?\"", 0},  // the quote is the second byte of a character
    {"a\x81 /?", 0},    // and so is the space
};

TEST(GetHelpRequest, FirstDecidingArgumentGivesTheCode) {
    for (const RequestCase& c : kRequestCases) {
        const std::string raw = std::string("nuvo ") + c.arguments;
        EXPECT_EQ(GetHelpRequest(raw.c_str()), c.request) << '[' << c.arguments << ']';
    }
}

struct SwitchCase {
    const char* arguments;
    std::size_t head;         // FindSwitch for "H"
    std::size_t tail;         // FindSwitch for "T"
    std::size_t unicode = 0;  // FindSwitch for "U", nuvop's switch
};

const SwitchCase kSwitchCases[] = {
    {"", 0, 0},          {"/h", 1, 0},        {"-Head", 1, 0},       {"+H", 1, 0},
    {"a b +t", 0, 3},    {"/T /H", 2, 1},     {"/HT", 1, 0},         {"/H /h", 1, 0},
    {"x/H H / -", 0, 0}, {"\"/H\"", 1, 0},    {"\"-\"t", 0, 1},      {"/ H", 0, 0},
    {"/X", 0, 0},        {"\x81^H", 0, 0},  // a full-width slash
    {"/\x82\x67", 0, 0},                    // a full-width H
    {"\x83H /T", 0, 2},                     // 83 48 is one character
    {"/? /H", 2, 0},                        // FindSwitch itself knows nothing of help requests
    {"/U", 0, 0, 1},     {"x -u", 0, 0, 2},   {"+Utf8 /T", 0, 2, 1}, {"/Hu", 1, 0, 0},
    {"U /-U", 0, 0, 0},  {"\"/u\"", 0, 0, 1},
};

TEST(FindSwitch, PositionOfFirstArgumentStartingWithTheSwitch) {
    for (const SwitchCase& c : kSwitchCases) {
        const std::string raw = std::string("nuvo ") + c.arguments;
        EXPECT_EQ(FindSwitch(raw.c_str(), "H"), c.head) << '[' << c.arguments << ']';
        EXPECT_EQ(FindSwitch(raw.c_str(), "T"), c.tail) << '[' << c.arguments << ']';
        EXPECT_EQ(FindSwitch(raw.c_str(), "U"), c.unicode) << '[' << c.arguments << ']';
    }
}

}  // namespace
}  // namespace nuvo
