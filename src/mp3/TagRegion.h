#pragma once
// The old tag region as the tag writers see it, and the writing of the new one over it,
// without holding frames far larger than anything the writers edit.
//
// The writers (Id3v2Writer, Id3v2Convert) walk the old tag as one string. A tag can hold a
// picture of hundreds of megabytes; holding it, the frames and the new tag whole would cost
// several times that in memory. So when a tag is larger than kLeanTagBound, the body of
// each picture, object or private frame (APIC, GEOB, PRIV: frames no writer changes) longer
// than kLeanFrameBound is left in the file: the string holds its first kKeptHead bytes (the
// picture's MIME type and description) and a marker unique to this write, and the frame's
// size is that of the shortened body. The writers then work on the shortened tag as on any
// other; WriteTagRegion finds each marker in the new tag, gives its frame and the tag their
// true sizes back, and writes the new tag as pieces: its own bytes, and the left-out bodies
// copied from the old file in bounded chunks.
//
// Only tags the writers keep as they are on disk are shortened: v2.3 and v2.4 tags not
// unsynchronised as a whole, without an extended header or a footer, and only frames without
// format flags (no compression, encryption, grouping, unsynchronisation or data length).
// Any other tag is read whole, as before.
#include <sys/types.h>
#include <cstdint>
#include <string>
#include <vector>
#include "mp3/Id3v2Frames.h"
#include "mp3/SafeFile.h"

namespace tagregion {

inline constexpr uint64_t kLeanTagBound = 16ull << 20;
inline constexpr uint64_t kLeanFrameBound = 1ull << 20;
inline constexpr size_t kKeptHead = 1024;

struct LeftOut {
    uint64_t offset = 0;  // in the old file: the first byte of the body after the kept head
    uint64_t length = 0;  // bytes left in the file
    std::string marker;   // what stands for them in OldTagRegion::bytes
};

struct OldTagRegion {
    std::string bytes;           // the tag the writers edit (shortened when leftOut is not empty)
    std::vector<LeftOut> leftOut;  // in tag order
    uint64_t fileSize = 0;       // bytes the tag occupies in the file
};

// Reads the tag region described by header from the start of fd (see above). False on a
// read error or a short file.
bool ReadOldTag(int fd, const id3v2::TagHeader& header, OldTagRegion& region);

// Writes newTag (made from region.bytes) over the old tag region of the open file fd
// (target is its resolved name, fileLength its length): the file becomes the new tag, its
// left-out bodies, and the old file's bytes after the old region. When the tag keeps its size
// and the left-out bodies their offsets, only the bytes that differ are changed
// (safefile::ChangeBytes); otherwise the file is replaced (safefile::Replace). *newSize is the
// size of the new tag on disk. False when the file could not be written (written says why;
// the file is unchanged) or when newTag does not carry the markers as they were made (then
// written.failure is Io with error 0).
bool WriteTagRegion(const std::string& target, int fd, uint64_t fileLength, const OldTagRegion& region,
                    const std::string& newTag, safefile::Report& written, uint64_t* newSize);

}  // namespace tagregion
