// The hand-off message a second start sends: any bytes either parse as a message (paths
// and commands) that builds back to exactly the bytes it took, or are incomplete or
// refused; a complete parse never takes more than it was given; and any list of paths and
// commands (here: the input split at NUL bytes, the first pieces taken as commands) survives
// Build then Parse unchanged, also when more bytes follow, and every shorter prefix of a
// built message is incomplete.

#include <algorithm>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "app/HandOffMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    handoff::Message parsed;
    size_t used = 0;
    if (handoff::Parse(bytes, parsed, used) == handoff::ParseStatus::Complete) {
        if (used > size) fuzz::Fail("a complete parse takes no more than it was given");
        if (handoff::Build(parsed) != bytes.substr(0, used)) fuzz::Fail("a parsed message builds back to its bytes");
    }

    std::vector<std::string> pieces = fuzz::SplitPieces(data, size, 64);
    handoff::Message built;
    const size_t commandCount = size == 0 ? 0 : std::min<size_t>(data[0] % 4, pieces.size());
    built.commands.assign(pieces.begin(), pieces.begin() + static_cast<long>(commandCount));
    built.paths.assign(pieces.begin() + static_cast<long>(commandCount), pieces.end());
    const std::string message = handoff::Build(built);
    handoff::Message back;
    size_t backUsed = 0;
    if (handoff::Parse(message + "trailing", back, backUsed) != handoff::ParseStatus::Complete ||
        back != built || backUsed != message.size())
        fuzz::Fail("built paths and commands parse back unchanged");
    for (size_t cut = 0; cut < message.size(); cut += 1 + message.size() / 16) {
        handoff::Message partial;
        size_t partialUsed = 0;
        if (handoff::Parse(std::string_view(message).substr(0, cut), partial, partialUsed) !=
            handoff::ParseStatus::Incomplete)
            fuzz::Fail("a shorter prefix is incomplete");
    }
    return 0;
}
