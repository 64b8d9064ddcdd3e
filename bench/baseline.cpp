// The floor for the copy run: read all of standard input into memory and put
// it on the clipboard unchanged as one CF_TEXT block, with no line rules.
// Address space is reserved up front and committed as it fills, so the input
// is never copied while it grows; the peak is the input plus the block.
#include <windows.h>

#include "floor_common.h"

using floor_program::Fail;

int main() {
    SIZE_T size = 0;
    const char* base = floor_program::ReadAllInput("baseline", size);
    if (base == nullptr) {
        return 1;
    }
    HGLOBAL block = floor_program::TextBlock(base, size);
    if (block == nullptr) {
        return Fail("baseline: no memory for the block");
    }
    if (!floor_program::Place({{CF_TEXT, block}})) {
        return Fail("baseline: cannot open the clipboard");
    }
    return 0;
}
