#pragma once
// Converting an existing ID3v2.3/2.4 tag to Unicode while keeping every frame.
//
// Each text-bearing frame stored in encoding 0 (legacy bytes) whose text is not plain ASCII
// is re-encoded: text frames (T***, TXXX, IPLS/TIPL), COMM and USLT (description and text),
// and the description of WXXX. The tag's legacy code page is decided from all of those
// frames together (text::ResolveLegacyText); the new encoding is UTF-16 with a byte-order
// mark in v2.3 and UTF-8 in v2.4. Every other frame (APIC, PRIV, GEOB, frames already in
// Unicode, ASCII-only frames) keeps its body bytes. When the version changes the date frames
// are carried over (v2.3 TYER+TDAT+TIME <-> v2.4 TDRC, TORY <-> TDOR, IPLS <-> TIPL) and
// status flags move to the other version's bit positions.
//
// A tag that needs neither a re-encoding nor a version change is left alone: ConvertTag
// reports changed = false and the file is never opened for writing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mp3/SafeFile.h"
#include "mp3/TextCodec.h"

namespace id3v2convert {

enum class Target : uint8_t { V23Utf16, V24Utf8 };

enum class Status : uint8_t {
    Ok,
    NotConvertible,    // not a v2.3/v2.4 tag (v2.2 goes through the writer's replacement)
    UnsupportedFlags,  // a frame with flags that cannot be kept (compression, encryption, ...)
    Failed,            // the file could not be read or written; unchanged
    FolderNotWritable, // the tag grew and the folder forbids a new file; unchanged
};

// One re-encoded or renamed frame, for --dry-run: texts as UTF-8. oldText is how a program
// that reads encoding 0 as ISO-8859-1 shows the old bytes (what the user sees today).
struct FrameChange {
    std::string id;
    std::string newId;
    std::string oldText;
    std::string newText;
};

struct Conversion {
    Status status = Status::Ok;
    bool changed = false;
    text::LegacyText legacy = text::LegacyText::Ascii;
    std::vector<FrameChange> frames;
    std::string tag;  // the new tag region when changed
};

// oldTag is the tag region at the start of a file: header, body (and footer). When the new
// tag fits oldTag's size it is padded to exactly that size (so the file changes in place);
// otherwise it gets 1024 bytes of padding. An extended header, a footer and tag-wide
// unsynchronisation are dropped.
Conversion ConvertTag(std::string_view oldTag, Target target, text::LegacyCodepage legacy);

// Reads the tag at the start of the file at path and, unless dryRun or nothing changes,
// writes the converted tag crash-safely (see SafeFile.h). A file without an ID3v2 tag gives
// NotConvertible with changed = false.
Conversion ConvertFile(const std::string& path, Target target, text::LegacyCodepage legacy, bool dryRun,
                       safefile::Report* report = nullptr);

}  // namespace id3v2convert
