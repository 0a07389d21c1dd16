#pragma once
// Byte builders for the mp3 tests: ID3v2 tags and frames, MPEG frame headers, ID3v1 tags,
// and a runner for the oracle commands.

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "mp3/CMp3Info.h"
#include "mp3/Mp3Analyzer.h"

namespace mp3test {

using namespace std::string_literals;

inline std::string Be32(uint32_t n) {
    return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}

inline std::string Syncsafe(uint32_t n) {
    return {char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F), char(n & 0x7F)};
}

// A frame with its size in the version's form (v2.3 plain, v2.4 syncsafe).
inline std::string Frame(int version, const std::string& id, const std::string& body,
                         uint8_t status = 0, uint8_t format = 0) {
    return id + (version >= 4 ? Syncsafe(uint32_t(body.size())) : Be32(uint32_t(body.size()))) +
           char(status) + char(format) + body;
}

inline std::string Tag(int version, const std::string& frames, uint8_t flags = 0, size_t padding = 0,
                       uint8_t revision = 0) {
    const std::string body = frames + std::string(padding, '\0');
    return "ID3"s + char(version) + char(revision) + char(flags) + Syncsafe(uint32_t(body.size())) + body;
}

// An MPEG-1 Layer III frame header followed by zero bytes up to frameBytes; b1..b3 default
// to 128 kbit/s, 44100 Hz, joint stereo, no CRC.
inline std::string MpegFrame(size_t frameBytes = 418, uint8_t b1 = 0xFB, uint8_t b2 = 0x90, uint8_t b3 = 0x44) {
    std::string f = "\xFF"s + char(b1) + char(b2) + char(b3);
    f.resize(std::max<size_t>(frameBytes, 4), '\0');
    return f;
}

// Writes a Xing-style header ("Xing" or "Info", flags, frame count) at offset into frame.
inline std::string WithVbrHeader(std::string frame, size_t offset, const std::string& magic,
                                 uint32_t flags, uint32_t frames) {
    const std::string h = magic + Be32(flags) + Be32(frames);
    frame.replace(offset, h.size(), h);
    return frame;
}

inline std::string Id3v1(const std::string& title, const std::string& comment30, uint8_t genre,
                         const std::string& artist = "", const std::string& album = "",
                         const std::string& year = "") {
    auto field = [](std::string s, size_t n) {
        s.resize(n, ' ');
        return s;
    };
    std::string c = comment30;
    c.resize(30, ' ');
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + c + char(genre);
}

inline AnalyzeResult AnalyzeBytes(CMp3Info& info, const std::string& bytes,
                                  TagReadLevel level = TagReadLevel::Full) {
    return AnalyzeSource(info, id3v2::MemorySource(bytes), level);
}

// Runs a shell command and returns its standard output; exitCode receives its status.
inline std::string RunCommand(const std::string& command, int* exitCode = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

inline std::string FixturePath(const std::string& name) {
    return std::string(REDOZ_TESTDATA_DIR) + "/mp3/" + name;
}

}  // namespace mp3test
