#pragma once
// SongList: the one list of songs the player plays and the list window shows, with
// everything that adds to it (single paths, M3U playlists, folders), the song texts and
// the M3U writer. Free of any window code: message boxes go through MessageSink, and the
// few things a load needs from the player and the windows go through SongListHost.
//
// Invariants: songPaths and songTexts always have the same length (songCount());
// totalSeconds / totalKilobytes are the sums over the songs added (each file's size
// rounded down to whole KiB); indexes are 0-based and below songLimit, so every index
// fits the 16-bit shuffle order.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mp3/CMp3Info.h"

class MessageSink;
class SongList;

// What a load needs from the rest of the program. Every method has a default so that
// tests and tools implement only what they watch.
class SongListHost {
public:
    virtual ~SongListHost() = default;
    // A replacing load is about to empty the list: stop playback, close the engine's
    // file and return the player and the list window to "no song". The default empties
    // the list; a host that overrides it must leave the list empty too (SongList::Clear).
    virtual void ReplaceList(SongList& list);
    // An appending load starts; list.firstNewIndex already holds the old songCount. The
    // list window recomputes its scroll thumb from scratch.
    virtual void AppendStarting() {}
    // Let both windows repaint before a long load (the chosen dialog has just closed).
    virtual void RepaintNow() {}
    // Songs were loaded and a song is about to start: draw the list window with every new
    // song now, since opening the song takes a while (AfterAdd draws it again after).
    virtual void ShowLoadedList() {}
    // Songs were loaded: 0 play from the start, 1 refresh only, 2 play list.firstNewIndex.
    virtual void AfterAdd(int mode) { (void)mode; }
    // Nothing to play: refresh the player window and the list window.
    virtual void RefreshWindows() {}
};

class SongList {
public:
    static constexpr int32_t songLimit = 999;
    static constexpr const char* kDefaultMusicinfo = "%ar - %ti";
    static constexpr size_t kMusicinfoMaxBytes = 499;

    // Fills a record from a file; AnalyzeFile unless a test injects another.
    using Analyzer = std::function<AnalyzeResult(CMp3Info&, const std::string&, TagReadLevel)>;

    explicit SongList(MessageSink& messages);

    // --- state ------------------------------------------------------------------------
    std::vector<std::string> songPaths;   // full path of each song, in list order
    std::vector<std::string> songTexts;   // display line of each song (see SongText.h)
    int64_t totalSeconds = 0;
    int64_t totalKilobytes = 0;
    int32_t currentIndex = -1;            // song opened by the player, -1 none
    int32_t listCursor = -1;              // song selected in the list window, -1 none
    int32_t firstNewIndex = 0;            // first song of the latest append
    uint8_t includeSubfolders = 0;        // last state of the folder browser's check box

    int32_t songCount() const { return static_cast<int32_t>(songPaths.size()); }
    bool IsFull() const { return songCount() >= songLimit; }

    // --- settings (passed in by the application) ----------------------------------------
    // "zyuuhuku": 0 no duplicate check, 1 same path, 2 same file name (byte comparison).
    uint8_t zyuuhuku = 0;
    // "v1genre": 1 presets v1Genre to 255 before every analysis.
    uint8_t v1genre = 0;
    // "musicinfo": the song text format; SetMusicinfo also computes musicinfoFlags
    // (ParseMusicinfo); a format longer than kMusicinfoMaxBytes is cut at a character.
    // Does not rebuild existing texts: see RebuildAllTexts.
    void SetMusicinfo(const std::string& format);
    const std::string& musicinfo() const { return musicinfo_; }
    uint8_t musicinfoFlags() const { return musicinfoFlags_; }

    // --- wiring -------------------------------------------------------------------------
    void SetAnalyzer(Analyzer analyzer);
    void SetHost(SongListHost* host);  // nullptr: the default host
    SongListHost& host() { return *host_; }
    MessageSink& messages() { return messages_; }

    // --- loading ------------------------------------------------------------------------
    // Adds one MP3 file or reads one M3U playlist (".m3u", ".m3u8"). Returns 1 when the
    // list is full (after the ListFull notice),
    // else 0. Files that cannot be analysed are appended to `failures` as "\n" + name;
    // other endings and refused duplicates are ignored silently.
    int AddPath(const std::string& path, std::string& failures);
    // Appends the songs of a playlist; stops silently when the list becomes full.
    void ReadM3u(const std::string& playlistPath, std::string& failures);
    // Adds the MP3 files of a folder, entries in byte order of their names. `found`
    // (set to 0 by the caller): 0 no entry met that was not descended into, 1 such
    // entries but no MP3 file, 2 at least one MP3 file offered to AddPath. mode 1
    // appends (firstNewIndex = songCount at the first entry); mode 0 replaces the list
    // at the first entry (host().ReplaceList). Unreadable folders and folders already
    // visited (symbolic-link loops) are skipped.
    void AddFolder(const std::string& folder, bool recursive, uint8_t& found, int mode,
                   std::string& failures);
    // True when the duplicate rule refuses `path`.
    bool IsDuplicate(const std::string& path) const;
    // Appends an analysed record: path, song text, totals.
    void AppendSong(const CMp3Info& record);
    // Analyses `path` as loading does: a fresh record, v1Genre preset by "v1genre", tag
    // level Basic. Anything but a regular file (or a link to one) is OpenFailed without
    // being opened, so a folder or a FIFO named "x.mp3" never blocks or loads.
    AnalyzeResult Analyze(const std::string& path, CMp3Info& record) const;

    // --- changes made by the list window and the controller -----------------------------
    // Empties the list: paths, texts, totals 0, currentIndex and listCursor -1.
    // firstNewIndex keeps its value.
    void Clear();
    // Removes song `index` and subtracts the given time and size from the totals. Leaves
    // currentIndex and listCursor to the caller.
    void RemoveAt(int32_t index, uint32_t lengthSeconds, uint64_t fileSize);
    // Builds every song text again from the files (after the format changed). The open
    // song (currentIndex) uses `currentInfo` instead of its file; a file that no longer
    // analyses keeps its old text, so the list, the totals and currentIndex stay as they
    // are. Returns the number of songs that kept their old text.
    int RebuildAllTexts(const CMp3Info& currentInfo);

    // --- writing ------------------------------------------------------------------------
    // Writes the list as an M3U playlist (see M3uWriter.h): 1 when it could not be
    // written, 0 on success.
    uint8_t SaveM3u(const std::string& playlistPath, uint8_t relative) const;

private:
    void ReadM3uLines(const std::string& playlistPath, const std::string& contents,
                      bool legacyLines, std::string& failures);
    void AddFolderRecursive(const std::string& folder, bool recursive, uint8_t& found,
                            int mode, std::string& failures, std::vector<std::pair<uint64_t, uint64_t>>& visited);

    MessageSink& messages_;
    SongListHost defaultHost_;
    SongListHost* host_ = &defaultHost_;
    Analyzer analyzer_;
    std::string musicinfo_ = kDefaultMusicinfo;
    uint8_t musicinfoFlags_ = 3;
};
