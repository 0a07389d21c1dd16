// The ID3v2 writer's rebuild of an arbitrary old tag: it must never read outside the old
// tag, and whatever it produces must be a tag whose header size matches its length (and,
// when it was allowed to and the new frames fit, exactly the old tag's size).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "mp3/Id3v2Frames.h"
#include "mp3/Id3v2Writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // First byte: version (3 or 4) and header flags; the rest is the tag body.
    const uint8_t version = (data[0] & 1) ? 4 : 3;
    const uint8_t flags = data[1] & 0xF0;
    const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string old = fuzz::TagAround(version, flags, body, EncodeSyncsafe(uint32_t(body.size())));

    CMp3Info fields;
    fields.v2Title = "Title \xE3\x81\x82";
    fields.v2Comment = "\xF0\x9F\x98\x80";
    fields.v2Url = "http://\xC3\xA9/";
    for (bool inPlace : {false, true}) {
        auto tag = RenderId3v2(old, fields, inPlace);
        if (!tag) continue;
        if (tag->size() < 10 || tag->compare(0, 3, "ID3") != 0) abort();
        auto header = id3v2::ParseTagHeader(tag->substr(0, 10));
        if (!header || header->bodySize + 10 != tag->size()) abort();
        if (inPlace && tag->size() > old.size()) {
            auto grown = RenderId3v2(old, fields, false);
            if (!grown || grown->size() != tag->size()) abort();
        }
    }
    return 0;
}
