#pragma once
// PlaybackController: knows which song is open and what the player is doing. It opens the
// song at a list index, plays, pauses, resumes, stops and seeks through the one playback
// engine, advances in list or shuffle order, repeats one song or the whole list, notices
// the end of a song on a 200 ms tick, and skips songs that cannot be opened.
//
// It is free of any window code: it announces what happened through PlaybackEvents, which
// any number of listeners subscribe to (the two skinned windows, the desktop media
// service); a window implements PlaybackTimer (the 200 ms tick, which calls PlaybackTick),
// and every message box goes through MessageSink.
//
// Ownership: the controller owns the engine. The song list and the open song's record
// (`currentInfo`) belong to the application object; the controller holds references to
// them, which must outlive it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mp3/CMp3Info.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackEvents.h"
#include "songlist/MessageSink.h"

class SongList;

// The player window's periodic timer. While started, the window calls
// PlaybackController::PlaybackTick every period on the user-interface thread.
class PlaybackTimer {
public:
    virtual ~PlaybackTimer() = default;
    virtual void Start(int periodMs) = 0;
    virtual void Stop() = 0;
};

// The part of the list window's display state that the list commands read and move.
struct ListViewport {
    int32_t top = 0;           // index of the first visible song
    int32_t visibleLines = 0;  // number of lines the list window shows
};

// `top` that makes song `index` visible, given the current `top`, the visible line count
// and the song count.
int32_t TopForIndex(int32_t top, int32_t visibleLines, int32_t songCount, int32_t index);

// Reads the seek dialog's "minutes:seconds" text. Returns the position in seconds when the
// text holds a colon, seconds are 0..59, minutes are not negative and the position does not
// pass `lengthSeconds`; otherwise nothing.
std::optional<int32_t> ParseSeekText(const std::string& text, uint32_t lengthSeconds);

class PlaybackController {
public:
    enum PlayState : uint8_t { kStopped = 0, kPlaying = 1, kPaused = 2, kNoSong = 255 };
    enum RepeatMode : uint8_t { kRepeatOff = 0, kRepeatOne = 1, kRepeatAll = 2 };
    static constexpr int kTickPeriodMs = 200;
    // Start position of a 320 kbit/s file whose first frame is an "Info" header.
    static constexpr uint64_t kInfoFrame320StartMs = 550;

    // Draws of the shuffle order: values 0..32767.
    using RandomSource = std::function<int()>;
    // Fills a record from a file (AnalyzeFile by default; tests may inject their own).
    using Analyzer = std::function<AnalyzeResult(CMp3Info&, const std::string&, TagReadLevel)>;

    PlaybackController(SongList& list, CMp3Info& currentInfo, MessageSink& messages);
    ~PlaybackController();
    PlaybackController(const PlaybackController&) = delete;
    PlaybackController& operator=(const PlaybackController&) = delete;

    // --- wiring -------------------------------------------------------------------------
    void SetEngine(std::unique_ptr<PlaybackEngine> engine);
    PlaybackEngine* engine() const { return engine_.get(); }
    void SetTimer(PlaybackTimer* timer);  // nullptr: the tick is only flagged (timerRunning)
    // Replaces the time-seeded generator (seeded again at every BuildShuffleOrder).
    void SetRandomSource(RandomSource source);
    void SetAnalyzer(Analyzer analyzer);
    // Setting "v1genre": when 1, records are preset with v1Genre 255 before analysis. The
    // controller reads the song list's copy of the setting, so loading and playing agree.
    void SetV1Genre(uint8_t v1genre);

    SongList& list() { return list_; }
    CMp3Info& currentInfo() { return currentInfo_; }
    MessageSink& messages() { return messages_; }
    PlaybackEvents& events() { return events_; }
    // For list changes made outside the controller (the list window's sorts and moves).
    void NotifyListChanged(ListChange change);

    // --- player state (read by the windows) -----------------------------------------------
    uint8_t playState = kNoSong;
    int32_t positionSeconds = 0;     // elapsed whole seconds, as last shown
    uint8_t timerRunning = 0;
    uint8_t repeatMode = kRepeatOff;
    std::vector<uint16_t> shuffleOrder;
    uint8_t shuffleOn = 0;
    int32_t shufflePos = 0;
    int32_t failedTries = 0;         // songs tried during the current advance
    std::string songTitleText;       // "%d " + song text without its time field

    // --- operations -----------------------------------------------------------------------
    // Opens song `index` and plays it from its start: 0 opened and started, 1 could not be
    // opened (the OpenFailed notice; the player is left stopped, currentIndex unchanged).
    int PlayIndex(int32_t index);
    void Play();
    void StopPlayback();
    void PauseToggle();
    void SeekTo(int32_t seconds);
    // Seek dialog: seeks when the text is a valid position of the open song. Returns whether
    // it seeked.
    bool SeekFromText(const std::string& text);
    // Callers of NextSong/PreviousSong set failedTries to 0 first (or 1 after a failed open).
    void NextSong();
    void PreviousSong();
    // The 200 ms timer: end of song, elapsed time, text scrolling.
    void PlaybackTick();
    void ToggleShuffle();
    void CycleRepeat();      // off → one → all → off
    void ToggleRepeatOne();  // the repeat-one command: kRepeatOne ↔ kRepeatOff
    void ToggleRepeatAll();  // the repeat-all command: kRepeatAll ↔ kRepeatOff
    // mode 0 full order, 1 full order with the current song first, 2 extend with the songs
    // appended from firstNewIndex, 3 extend and play the first new song next.
    void BuildShuffleOrder(int mode);
    // Position of the open song in milliseconds, 0 (with a message) when it cannot be read.
    uint64_t SavePlayback();
    void RestorePlayback(uint64_t positionMs, uint8_t previousState);
    // Engine Stop and Close, timer off, playState 0.
    void StopAndClose();

    // After songs were added: 0 play from the start of the list, 1 refresh only,
    // 2 play the first song of the latest append (list().firstNewIndex).
    void AfterAdd(int mode);

    // Empties the list and returns the player to "no song" (shuffle order emptied, timer
    // off); the list window resets its display state.
    void ClearSongList();
    // The command that removes every song from the list.
    void DeleteAll();

    int32_t songCount() const;

private:
    void ShowError(NoticeId error);
    void Announce(PlaybackEvent::Kind kind);
    void AnnounceState();
    void AnnouncePosition(bool seeked);
    void KillTimer();
    void StartTimer();
    void EnsureShuffleOrder();
    uint16_t ShuffleEntry(int32_t pos) const;
    int32_t LocateInShuffle() const;
    // PlayIndex; on failure the song becomes current and NextSong tries the following ones.
    void PlayOrSkip(int32_t index);
    // Counts one attempt of an advance; false (after the message, with the list cleared)
    // once every song has been tried.
    bool CountAttempt();
    void RemoveFromShuffle(int32_t index, int32_t countBefore);

    SongList& list_;
    CMp3Info& currentInfo_;
    MessageSink& messages_;
    std::unique_ptr<PlaybackEngine> engine_;
    PlaybackEvents events_;
    PlaybackTimer* timer_ = nullptr;
    RandomSource injectedRandom_;
    RandomSource seededRandom_;
    Analyzer analyzer_;

    friend class ListCommands;
};
