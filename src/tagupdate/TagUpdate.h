#pragma once
// The tag update: everything the editor's "更新" and the tag tool's writing commands do to
// one file, in one order — the player lets go of the file, a backup copy is made, the ID3v2
// tag is written or deleted, then the ID3v1 tag, the file is renamed, and it is read again.
// It asks and shows nothing: the caller answers its questions (delete this tag? rename?)
// in the request beforehand, and turns the result into message boxes or stderr lines.
//
// Only the fields named in the request's masks are written; every other field keeps its
// bytes (see Id3v2Writer.h and Id3v1Writer.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mp3/CMp3Info.h"
#include "mp3/Id3v1Writer.h"
#include "mp3/Id3v2Writer.h"
#include "mp3/NameFormat.h"
#include "mp3/TagFields.h"
#include "mp3/TextCodec.h"

namespace tagupdate {

enum class TagAction : uint8_t { Keep, Write, Delete };

struct TagUpdateRequest {
    std::string path;
    // The file as read (versions, flags, legacy code pages) with the new field values.
    CMp3Info fields;

    TagAction v2 = TagAction::Keep;
    tagfields::FieldMask v2Changed = 0;
    Id3v2WriteMode mode = Id3v2WriteMode::V23Utf16;
    bool unsync = false;
    // A v2.2 tag (which the writer cannot edit) is first converted frame by frame into a tag of
    // the mode's version (see id3v2convert::ConvertTag: every frame with a v2.3 form kept, the
    // others dropped, so the caller names those to the user first), then the fields in
    // v2Changed are written into it; without this, writing to a v2.2 tag is refused.
    bool replaceV22 = false;

    TagAction v1 = TagAction::Keep;
    tagfields::FieldMask v1Changed = 0;

    // Copy of the file made before the ID3v2 tag changes; "" for none.
    std::string backupPath;
    // When rename is set, the file is renamed to newName (no folder, no extension) after the
    // tags are written; an empty or forbidden name gives its RenameResult (see RenameTo).
    bool rename = false;
    std::string newName;

    // How the file is read again afterwards.
    TagReadLevel rereadLevel = TagReadLevel::Basic;
    text::LegacyCodepage legacy = text::LegacyCodepage::Auto;
};

// Why the ID3v2 step did not write.
enum class V2Refusal : uint8_t {
    None,
    V22Tag,            // a v2.2 tag and no replaceV22
    UnsupportedFlags,  // a frame's flags cannot be kept; only deleting is possible
    BackupFailed,      // the backup copy could not be made
};

struct TagUpdateResult {
    bool v2Attempted = false;
    V2Refusal v2Refusal = V2Refusal::None;
    Id3v2WriteResult v2 = Id3v2WriteResult::Ok;
    // The tag grew and the file was replaced by a new one: its other hard links keep the old
    // content, or its owner or group, or some of its extended attributes (ACLs among them),
    // could not be kept. Written, but worth a warning.
    bool splitHardLink = false;
    bool ownerNotKept = false;
    bool attributesNotKept = false;

    bool v1Attempted = false;
    Id3v1WriteResult v1 = Id3v1WriteResult::Ok;

    bool renameAttempted = false;
    RenameResult rename = RenameResult::Ok;

    std::string path;  // the file's path afterwards (the new one after a rename)
    bool rereadFailed = false;
    CMp3Info after;    // the file as read again (when !rereadFailed)

    bool ok() const {
        return v2Refusal == V2Refusal::None && v2 == Id3v2WriteResult::Ok && v1 == Id3v1WriteResult::Ok &&
               rename == RenameResult::Ok && !rereadFailed;
    }
};

// The player's side: a song playing from the file is released before the first change and
// taken back after the last, with the file's path then and the file as read again (nullptr
// when it no longer reads).
class TagUpdatePlayer {
public:
    virtual ~TagUpdatePlayer() = default;
    virtual void Release() = 0;
    virtual void Reacquire(const std::string& path, const CMp3Info* reread) = 0;
};

// Renames the file at path to the name (no folder, no extension; the file keeps its own
// extension) without ever replacing another file; newPath receives the new path. The name is
// taken as it is, byte for byte. Of the characters \ / : * ? " < > | it may hold those the
// file's present name already holds (as often): a name made elsewhere that has them (a
// backslash, a CP932 character whose second byte is 0x5C or 0x7C) can still be edited,
// while the user cannot bring in new ones ('/' is never allowed).
RenameResult RenameTo(const std::string& path, std::string_view name, std::string& newPath);

// The fields a rename pattern names (see NameFormat.h).
enum class NameField : uint8_t { Title, Artist, Album, Year, Comment, Track, Composer, OrigArtist, Copyright, Url, EncodedBy };
struct NameToken {
    const char* token;  // "%1ti" …
    bool v1;            // an ID3v1 field, else ID3v2
    NameField field;
};

// The tokens of pattern whose values in fields are empty, in the order ExpandNameFormat
// replaces them: an empty text, an ID3v1 track of 0 (none), an empty ID3v2 track. A name
// made with them lacks what the pattern asks for ('%1tr3 - %1ti' on a file without ID3v1
// would give "000 - "), so such a rename is refused and these fields are named.
std::vector<NameToken> EmptyNameFields(std::string_view pattern, const CMp3Info& fields);

TagUpdateResult RunTagUpdate(const TagUpdateRequest& request, TagUpdatePlayer* player = nullptr);

// Copies the file at source to backupPath through a temporary file and a rename, so that an
// older backup is replaced whole or not at all.
bool MakeBackupCopy(const std::string& source, const std::string& backupPath);

}  // namespace tagupdate
