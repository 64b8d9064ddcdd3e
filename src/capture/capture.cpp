#include "capture/capture.h"

#include "base/failure.h"

namespace nuvo {

void CaptureInput(InputReader& reader, bool headOnly, bool tailOnly, TextPieces& text) {
    auto into = [&text](std::string_view bytes) { text.Append(bytes); };
    text.Clear();
    if (headOnly) {
        reader.ReadLine(into);
        reader.SkipLineEnd();
        reader.CheckError();
        return;
    }
    // Lines go straight into the text rather than through a line buffer of
    // their own, so a line as long as the input is never held twice.
    if (!tailOnly) {
        reader.ReadAllLines(text);
        reader.CheckError();
        return;
    }
    for (;;) {
        text.Clear();
        reader.ReadLine(into);
        reader.SkipLineEnd();
        reader.CheckError();
        const bool ended = reader.AtEnd();
        reader.CheckError();
        if (ended) {
            return;
        }
    }
}

}  // namespace nuvo
