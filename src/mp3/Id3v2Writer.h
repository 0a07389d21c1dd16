#pragma once
// Writing and deleting the ID3v2 tag at the start of an MP3 file.
//
// The writer edits an existing tag rather than building a new one: it walks the old tag's
// frames and rewrites only the frames of the fields that changed (keeping each frame's
// flags, text encoding, and the language and description of COMM and the description of
// WXXX); every other frame — unchanged fields with all their values, frames of other
// tools — is copied byte for byte in its place. An edited field is stored as one value, in
// one frame: of several text frames of one identifier (which the reader shows joined) the
// first is rewritten and the others are left out. Frames of size 0 are copied like any
// other. A tag the writer cannot walk whole, or whose padding holds bytes it cannot keep in
// place, is not rewritten at all (see Id3v2WriteResult).
// The comment and the URL are the COMM/WXXX frame with an empty description (the last such);
// frames with other descriptions (iTunNORM, iTunSMPB, …) are never changed. An edited field
// without a frame gets one just before the padding, and the padding is kept. A file
// without a tag gets NewTagSkeleton, an empty tag of the chosen version and encoding, which
// then goes through the same walk.
//
// The write mode shapes new tags, and decides what happens to edited text in an existing
// encoding-0 (legacy) frame: the Unicode modes (1, 3, 4) move text that is not plain ASCII to
// UTF-16 (v2.3) or UTF-8 (v2.4), which every other program reads right; the "ANSI" modes
// (0, 2), kept for old players, write it in the tag's own legacy code page (CMp3Info::
// v2Legacy: Windows-1252 for a Western tag, CP932 otherwise) when it has a form there, and
// in Unicode otherwise.
//
// Sizes and unsynchronisation follow each version's standard: v2.3 frame sizes are plain
// big-endian and unsynchronisation applies to the whole tag (frame sizes count the bytes
// before it); v2.4 frame sizes are syncsafe, count the stored bytes, and unsynchronisation
// is per frame (format flag 0x02). The WXXX URL is ISO-8859-1; other characters are
// percent-encoded as UTF-8.
//
// On disk the change is crash-safe (see SafeFile.h): when the new tag fits the old tag's
// space it is padded to the same size and only the bytes that differ are written, in place
// when they lie within one 4 KiB block (or behind an undo journal when a new file would split
// a hard link, lose the owner, or cannot be made); otherwise the new file is written beside
// the old one and renamed over it. The bodies of huge pictures in a large tag are not read: they
// are copied from the old file in pieces (see TagRegion.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mp3/CMp3Info.h"
#include "mp3/SafeFile.h"
#include "mp3/TagFields.h"

// The items of the tag editor's mode box (and the "unicode" setting that preselects one).
// 0 and 2 are the legacy ("ANSI") modes.
enum class Id3v2WriteMode : uint8_t {
    V23 = 0,       // "v2.3"          version 3, encoding 0 (CP932)
    V23Utf16 = 1,  // "v2.3(UTF-16)"  version 3, encoding 1 (UTF-16 with byte-order mark)
    V24 = 2,       // "v2.4"          version 4, encoding 0
    V24Utf16 = 3,  // "v2.4(UTF-16)"  version 4, encoding 1
    V24Utf8 = 4,   // "v2.4(UTF-8)"   version 4, encoding 3 (UTF-8)
};

enum class Id3v2WriteResult : uint8_t {
    Ok = 0,
    Failed = 1,          // nothing changed (also: a tag this writer may not rewrite)
    NewFrameFailed = 2,  // kept for the editor's table; this writer never gives it
    TagRemoved = 3,      // kept for the editor's table; this writer never gives it
    DeleteFailed = 4,    // deleting failed; nothing changed
    FolderNotWritable = 5,  // the change needs a new file (the tag grows, or it is deleted) and the
                            // file's folder does not allow one; nothing changed
    UnreadableTag = 6,      // the old tag holds something the frame walk cannot pass (a frame
                            // larger than the tag, bytes that are no frame header): rewriting
                            // would drop it, so nothing changed
    TailNotPadding = 7,     // the tag's declared size covers bytes after its padding that are not
                            // zero (the audio, when the size reaches into it); they must stay at
                            // their offsets and the new frames do not fit before them (or the tag
                            // is unsynchronised as a whole); nothing changed
};

// What a rewrite of an old tag region (header, body and footer) must respect: status Ok, or
// UnreadableTag (the frame walk cannot pass the whole tag, so a rewrite would drop what it
// could not walk), TailNotPadding (bytes after the padding in a tag unsynchronised as a whole)
// or Failed (not a v2.3/v2.4 tag). keptAt, when not 0, is the offset in the region of the
// first non-zero byte after the start of the padding (the audio, when the tag's size reaches
// into it): every byte from there to the end of the body must stay at its offset, so the new
// tag keeps the old size and its frames end at or before keptAt. Every path that rewrites a
// tag in place of an old one honours this; RenderId3v2 does.
struct OldTagRoom {
    Id3v2WriteResult status = Id3v2WriteResult::Ok;
    size_t keptAt = 0;
};
OldTagRoom ExamineOldTag(std::string_view oldTag);

// Four bytes holding 7 bits each, most significant first.
std::string EncodeSyncsafe(uint32_t value);

// Unsynchronisation: a 0x00 is inserted after every 0xFF that is followed by 0x00 or by a
// byte whose top three bits are set, and after a 0xFF that ends the data (what follows it is
// not known). UnsyncInsertCount is the number of bytes UnsyncCopy adds.
size_t UnsyncInsertCount(std::string_view plain);
std::string UnsyncCopy(std::string_view plain);

// The empty tag a file without a tag is given: header and the twelve kinds of known frame,
// each with an empty text, all in the mode's version and encoding, with flags 0x80 and
// unsynchronised bodies when unsync is set. 147 bytes for modes 0, 2 and 4, 153 for modes 1
// and 3, 155 for modes 1 and 3 unsynchronised. No padding.
std::string NewTagSkeleton(Id3v2WriteMode mode, bool unsync);

bool IsUnicodeMode(Id3v2WriteMode mode);

// The new tag for oldTag (the whole old tag region: header, body and a v2.4 footer, or a
// skeleton) with the fields in changed taken from fields. When allowInPlace is set and the new tag
// fits oldTag's size, the result is padded to exactly that size; otherwise it keeps the old
// padding (10 zero bytes when there was none). An extended header and a footer are dropped
// (their CRC and flags would no longer be true). Non-zero bytes after the start of the padding
// keep their offsets in the tag, which then keeps its size. nullopt when the tag cannot be
// rewritten: not v2.3/v2.4, a frame with flags the writer cannot preserve (refusal Failed),
// a tag the frame walk cannot pass whole (UnreadableTag), or padding bytes that cannot stay
// in place (TailNotPadding).
std::optional<std::string> RenderId3v2(std::string_view oldTag, const CMp3Info& fields,
                                       bool allowInPlace,
                                       tagfields::FieldMask changed = tagfields::kAllV2Fields,
                                       Id3v2WriteMode mode = Id3v2WriteMode::V23,
                                       Id3v2WriteResult* refusal = nullptr);

// Writes the ID3v2 fields in changed from info into the file at info.path, or deletes the
// file's ID3v2 tag. unsync is used only when the file gets a new tag; mode shapes a new tag
// and decides the encoding of edited legacy frames (see above). A tag with
// v2UnsupportedFlags, or one whose frames this writer cannot preserve, is refused (Failed,
// UnreadableTag or TailNotPadding; the file is left byte for byte);
// a v2.2 tag too, unless replaceV22 is set: it is then replaced by a new tag of the mode
// carrying every field of info (the v2.2 tag's other frames are not carried over). Deleting
// is always possible. On success info's v2TagSize, v2Version, v2Unsync, hasV2 and fileSize
// describe the file as written. report, when given, tells how the file was changed and what
// that could not keep (a hard link split, an owner lost: the caller warns about those).
Id3v2WriteResult WriteId3v2(CMp3Info& info, bool deleteTag, Id3v2WriteMode mode, bool unsync,
                            tagfields::FieldMask changed = tagfields::kAllV2Fields, bool replaceV22 = false,
                            safefile::Report* report = nullptr);
