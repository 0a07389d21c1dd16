#pragma once
// Every MP3 fixture of the test data, and a byte-level view of a file's ID3v2 tag, for the
// properties that must hold over all of them (see OneFieldEdit_test.cpp).

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mp3/Id3v2Frames.h"

namespace fixturefiles {

// tests/data/**/*.mp3, sorted, as paths relative to tests/data.
inline std::vector<std::string> AllMp3Fixtures() {
    std::vector<std::string> files;
    const std::filesystem::path root(REDOZ_TESTDATA_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".mp3") {
            files.push_back(entry.path().lexically_relative(root).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string FixtureFile(const std::string& relative) { return std::string(REDOZ_TESTDATA_DIR) + "/" + relative; }

// The ID3v2 tag at the start of a file, frame by frame. Frames and the tail are in the form
// the frame sizes count (a v2.3 tag unsynchronised as a whole is re-synchronised).
struct TagBytes {
    id3v2::TagHeader header;
    size_t size = 0;  // bytes of the tag region in the file (0: no tag)
    struct Frame {
        std::string id;
        std::string bytes;  // header and body
    };
    std::vector<Frame> frames;
    size_t tailOffset = 0;  // where the bytes after the last frame start in the body
    std::string tail;       // the bytes after the last frame: padding, or what is kept there

    std::vector<Frame> FramesWithout(const std::string& id) const {
        std::vector<Frame> kept;
        for (const Frame& f : frames) {
            if (f.id != id) kept.push_back(f);
        }
        return kept;
    }
    size_t Count(const std::string& id) const { return frames.size() - FramesWithout(id).size(); }
};

inline bool operator==(const TagBytes::Frame& a, const TagBytes::Frame& b) { return a.id == b.id && a.bytes == b.bytes; }

inline std::optional<TagBytes> ParseTagBytes(const std::string& file) {
    const auto header = id3v2::ParseTagHeader(file.substr(0, std::min<size_t>(file.size(), id3v2::kHeaderSize)));
    if (!header || header->version < 3) return std::nullopt;
    TagBytes tag;
    tag.header = *header;
    tag.size = std::min<size_t>(header->totalSize(), file.size());
    std::string body = file.substr(id3v2::kHeaderSize, header->bodySize);
    if (header->version == 3 && header->unsync()) body = id3v2::UndoUnsync(body);
    const id3v2::MemorySource source(body);
    tag.tailOffset = id3v2::FirstFrameOffset(source, *header);
    id3v2::WalkFrames(source, *header, [&](const id3v2::FrameRef& ref) {
        tag.frames.push_back({ref.header.id, body.substr(ref.headerOffset, id3v2::kHeaderSize + ref.header.size)});
        tag.tailOffset = ref.bodyOffset + ref.header.size;
        return true;
    });
    tag.tail = body.substr(std::min(tag.tailOffset, body.size()));
    return tag;
}

}  // namespace fixturefiles
