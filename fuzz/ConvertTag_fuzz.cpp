// The tag conversion and the frame edit over an arbitrary old tag: they must never read
// outside it, what they produce must be a tag whose header size matches its length, and a
// converted tag converted again to the same target must need nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mp3/Id3v2Convert.h"
#include "FuzzInput.h"
#include "mp3/Id3v2Frames.h"
#include "mp3/Id3v2Writer.h"

namespace {

void CheckTag(const std::string& tag) {
    if (tag.size() < 10 || tag.compare(0, 3, "ID3") != 0) abort();
    auto header = id3v2::ParseTagHeader(tag.substr(0, 10));
    if (!header || header->bodySize + 10 != tag.size()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // First byte: version (2, 3 or 4) and the legacy setting; second: header flags; the rest the body.
    const uint8_t version = uint8_t(2 + data[0] % 3);
    const auto legacy = static_cast<text::LegacyCodepage>((data[0] / 3) % 3);
    const uint8_t flags = data[1] & 0xF0;
    const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string old = fuzz::TagAround(version, flags, body, EncodeSyncsafe(uint32_t(body.size())));

    for (auto target : {id3v2convert::Target::V23Utf16, id3v2convert::Target::V24Utf8}) {
        const auto conv = id3v2convert::ConvertTag(old, target, legacy, data[0] & 0x80);
        if (!conv.changed) continue;
        CheckTag(conv.tag);
        const auto again = id3v2convert::ConvertTag(conv.tag, target, legacy);
        if (again.status != id3v2convert::Status::Ok || again.changed) abort();
    }
    id3v2convert::FrameEdit edit;
    edit.remove = {"PRIV"};
    edit.set = {{"TPE2", id3v2convert::TextFramePayload(version, "\xE3\x81\x82")}};
    const auto edited = id3v2convert::EditTag(old, edit);
    if (edited.changed) {
        CheckTag(edited.tag);
        if (id3v2convert::EditTag(edited.tag, edit).changed) abort();
    }
    return 0;
}
