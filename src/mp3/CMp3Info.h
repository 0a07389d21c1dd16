#pragma once
// CMp3Info: the value record of one MP3 file — its path, the facts of its first MPEG
// audio frame, and the fields of its ID3v1 and ID3v2 tags. AnalyzeFile fills it; the
// tag writers take their new contents from it. Every text field holds UTF-8: ID3v1
// bytes and ID3v2 frames in encoding 0 are decoded from their tag's legacy code page when
// read (see v1Legacy/v2Legacy), and encoded back when written. A frame with several
// values (ID3v2.4), and several text frames of one identifier, show them joined with " / ".

#include <cstdint>
#include <string>

struct CMp3Info {
    std::string path;
    uint32_t lengthSeconds = 0;   // playing time in whole seconds
    uint64_t fileSize = 0;        // size of the whole file in bytes
    uint8_t v2Version = 0;        // ID3v2 major version 2, 3 or 4; 0 = no ID3v2 tag
    uint32_t v2TagSize = 0;       // whole ID3v2 tag including its 10-byte header; 0 = none
    uint8_t mpegVersion = 0;      // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
    uint16_t bitrate = 0;         // kbit/s of the first frame; kVbrBitrate marks VBR
    uint16_t sampleRate = 0;      // Hz
    uint8_t channelMode = 0;      // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    uint8_t copyrightBit = 0;
    uint8_t originalBit = 0;
    uint8_t infoFrame320 = 0;     // first frame carries "Info" and bitrate is 320
    uint8_t v2Unsync = 0;         // tag unsynchronised (or a new tag is to be)
    uint8_t v2UnsupportedFlags = 0;  // a frame's flags cannot be preserved: tag read-only
    uint8_t v2Encoding = 0;       // 0 ISO-8859-1/CP932, 1 UTF-16, 2 UTF-8 (last text frame read)
    // Code page of each tag's legacy text (text::LegacyText: 0 ASCII, 1 UTF-8, 2 CP932,
    // 3 Windows-1252, 16 and up a named code page forced by the user), as read or forced by the
    // "legacy" setting; the writers encode edited
    // legacy text in it so that a tag never mixes code pages.
    uint8_t v1Legacy = 0;
    uint8_t v2Legacy = 0;

    std::string v1Title;
    std::string v1Artist;
    std::string v1Album;
    std::string v1Year;
    std::string v1Comment;
    uint8_t v1Track = 0;          // ID3v1.1 track, 0 = none
    uint8_t v1Genre = kV1GenreReset;

    std::string v2Title;          // TIT2
    std::string v2Artist;         // TPE1
    std::string v2Album;          // TALB
    std::string v2Year;           // TYER (v2.3) / TDRC (v2.4)
    std::string v2Genre;          // TCON as stored, e.g. "(13)" or a name
    std::string v2Comment;        // COMM text
    std::string v2Track;          // TRCK
    std::string v2Composer;       // TCOM
    std::string v2OrigArtist;     // TOPE
    std::string v2Copyright;      // TCOP
    std::string v2Url;            // WXXX URL
    std::string v2EncodedBy;      // TENC

    uint8_t hasV1 = 0;
    uint8_t hasV2 = 0;

    static constexpr uint16_t kVbrBitrate = 999;
    static constexpr uint8_t kV1GenreReset = 247;
    // Genre byte callers preset when the "v1genre" setting is on.
    static constexpr uint8_t kV1GenreNone = 255;

    void Reset() { *this = CMp3Info{}; }
    bool operator==(const CMp3Info&) const = default;
};

// How much of the tags AnalyzeFile reads.
enum class TagReadLevel : uint8_t { None = 0, Basic = 1, Full = 2 };

// Result of AnalyzeFile.
enum class AnalyzeResult : uint8_t { Ok = 0, OpenFailed = 1, NotMpeg = 2 };
