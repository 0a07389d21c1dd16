#pragma once
// Converting an existing ID3v2.2/2.3/2.4 tag to Unicode while keeping every frame.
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
//
// The old tag is checked as the field writer checks it (ExamineOldTag, Id3v2Writer.h): a tag
// the frame walk cannot pass whole is refused (UnreadableTag) rather than losing what the
// walk could not pass, and bytes after the padding that are not zero (the audio, when the
// tag's size reaches into it) keep their offsets: the new tag keeps the old size, and when
// its frames do not end before those bytes the change is refused (TailNotPadding). Frames
// of size 0 are kept as they were.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mp3/Id3v2Writer.h"
#include "mp3/SafeFile.h"
#include "mp3/TextCodec.h"

namespace id3v2convert {

enum class Target : uint8_t { V23Utf16, V24Utf8 };

enum class Status : uint8_t {
    Ok,
    NotConvertible,    // not an ID3v2.2/2.3/2.4 tag
    FramesWithoutForm, // a v2.2 tag holds frames the target version has no form for (see framesWithoutForm)
    UnsupportedFlags,  // a frame with flags that cannot be kept (compression, encryption, ...)
    Failed,            // the file could not be read or written; unchanged
    FolderNotWritable, // the tag grew and the folder forbids a new file; unchanged
    UnreadableTag,     // the frame walk cannot pass the whole old tag (see ExamineOldTag); unchanged
    TailNotPadding,    // bytes after the padding must keep their offsets and the new frames do
                       // not fit before them (or the tag is unsynchronised as a whole); unchanged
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
    std::vector<std::string> framesWithoutForm;  // v2.2 identifiers, in tag order
    std::string tag;  // the new tag region when changed
};

// The field writer's result for a status (its message tells the user why): Ok, Failed,
// FolderNotWritable, UnreadableTag and TailNotPadding as such, every other refusal Failed.
Id3v2WriteResult WriteResultOf(Status status);

// oldTag is the tag region at the start of a file: header, body (and footer). When the new
// tag fits oldTag's size it is padded to exactly that size (so the file changes in place);
// otherwise it gets 1024 bytes of padding. An extended header, a footer and tag-wide
// unsynchronisation are dropped. Bytes the old tag's padding holds that are not zero stay
// at their offsets (see above).
//
// A v2.2 tag (three-letter identifiers, as old iTunes versions wrote) becomes a tag of the
// target version frame by frame: each frame that has a v2.3 form is renamed (PIC → APIC with
// its image format as a MIME type, COM → COMM, TP2 → TPE2, TCP → TCMP, ...) and keeps its
// body, then goes through the same re-encoding and version rules as a v2.3 frame. A frame
// without a v2.3 form (CRM, unknown identifiers) makes the conversion FramesWithoutForm,
// unless dropFramesWithoutForm lets it be left out. No frame is added.
Conversion ConvertTag(std::string_view oldTag, Target target, text::LegacyCodepage legacy,
                      bool dropFramesWithoutForm = false);

// Reads the tag at the start of the file at path and, unless dryRun or nothing changes,
// writes the converted tag crash-safely (see SafeFile.h); huge pictures are copied from the
// old file in pieces, not held (see TagRegion.h). A file without an ID3v2 tag gives
// NotConvertible with changed = false.
Conversion ConvertFile(const std::string& path, Target target, text::LegacyCodepage legacy, bool dryRun,
                       safefile::Report* report = nullptr, bool dropFramesWithoutForm = false);

// Frame-level edits for the frames the field writer does not know (album artist, disc number,
// lyrics, cover art, any frame by its identifier): frames whose identifier is in remove or
// set are dropped, then the frames of set are added at the end in the tag's version. Every
// other frame keeps its bytes; the size rules and the refusals are those of ConvertTag. A
// file without a tag gets one of newVersion.
struct FrameEdit {
    std::vector<std::string> remove;
    std::vector<std::pair<std::string, std::string>> set;  // identifier, payload
    uint8_t newVersion = 3;
};
Conversion EditTag(std::string_view oldTag, const FrameEdit& edit);
Conversion EditFile(const std::string& path, const FrameEdit& edit, bool dryRun, safefile::Report* report = nullptr);

// Payloads for FrameEdit::set: a text frame, a comment, and unsynchronised lyrics (USLT, language "jpn",
// no description), each in ISO-8859-1 when the text is ASCII and in the version's Unicode
// encoding otherwise; a front-cover picture (APIC type 3, no description).
std::string TextFramePayload(uint8_t version, std::string_view utf8);
std::string LyricsPayload(uint8_t version, std::string_view utf8);
// A comment (COMM, language "eng", no description), encoded as the text frame.
std::string CommentPayload(uint8_t version, std::string_view utf8);
std::string PicturePayload(std::string_view mime, std::string_view data);

// The header of an APIC payload: MIME type, picture type and the size of the picture data.
struct Picture {
    std::string mime;
    uint8_t type = 0;
    size_t size = 0;
};
std::optional<Picture> FindPicture(std::string_view payload);

// A frame's content in one line for --dry-run and info: a text, or "picture image/jpeg type
// 3, 1234 bytes", or the payload's size.
std::string FrameSummary(std::string_view id, std::string_view payload);

// The frames (identifier, payload with format flags undone) of the v2.3/v2.4 tag of the file
// at path; nullopt when there is no such tag.
std::optional<std::vector<std::pair<std::string, std::string>>> ReadTagFrames(const std::string& path);

}  // namespace id3v2convert
