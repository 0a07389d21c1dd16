#pragma once
// A song whose ID3v2 tag carries a picture of a chosen size, for the crash-safety tests.

#include <random>
#include <string>

#include "WriterTestFiles.h"
#include "mp3/Id3v2Writer.h"

namespace writertest {

// A v2.3 frame with a plain big-endian size.
inline std::string Frame(const std::string& id, const std::string& body) {
    const uint32_t n = static_cast<uint32_t>(body.size());
    std::string f = id;
    for (int shift : {24, 16, 8, 0}) f += static_cast<char>((n >> shift) & 0xFF);
    return f + std::string(2, '\0') + body;
}

// A v2.3 tag: title "old title" (stored as the writer stores it, so a title of the same
// length changes only its own bytes), artist, a picture of pictureBytes random bytes (which a
// longer title moves), then padding; then audio and an ID3v1 tag.
inline std::string SongWithPicture(size_t pictureBytes, size_t padding) {
    std::mt19937 rng(static_cast<unsigned>(pictureBytes));
    std::string picture = std::string("\0image/jpeg\0\x03\0", 14);
    picture.reserve(picture.size() + pictureBytes);
    for (size_t i = 0; i < pictureBytes; ++i) picture += static_cast<char>(rng() & 0xFF);
    std::string frames = Frame("TIT2", std::string("\0old title\0", 11)) +
                         Frame("TPE1", std::string("\0artist", 7)) + Frame("APIC", picture);
    const std::string tag = "ID3" + std::string("\x03\0\0", 3) +
                            EncodeSyncsafe(static_cast<uint32_t>(frames.size() + padding)) + frames +
                            std::string(padding, '\0');
    return tag + MakeAudio(60, 5) + "TAG" + std::string(125, ' ');
}

}  // namespace writertest
