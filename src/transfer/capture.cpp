#include "transfer/capture.h"

#include "nuvo/failure.h"

namespace nuvo {

bool HeadOnly = false;
bool TailOnly = false;
TextPieces CopyText;

void CaptureInput(InputReader& reader, bool headOnly, bool tailOnly, TextPieces& text) {
    auto into = [&text](std::string_view bytes) { text.Append(bytes); };
    text.Clear();
    if (headOnly) {
        reader.ReadLine(into);
        reader.SkipLineEnd();
        CheckIo();
        return;
    }
    // Each line goes straight into the text rather than through a line buffer
    // of its own, so a line as long as the input is never held twice.
    for (;;) {
        if (tailOnly) {
            text.Clear();
        }
        reader.ReadLine(into);
        reader.SkipLineEnd();
        CheckIo();
        if (!tailOnly) {
            text.Append("\r\n");
        }
        const bool ended = reader.AtEnd();
        CheckIo();
        if (ended) {
            return;
        }
    }
}

}  // namespace nuvo
