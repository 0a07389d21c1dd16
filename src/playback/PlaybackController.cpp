/*
 * Drives playback of the song list through a swappable PlaybackEngine. PlayIndex closes the old
 * song, analyses and opens the new one, and Play starts it together with the tick timer; playState
 * moves between kNoSong, kStopped, kPlaying and kPaused. PlaybackTick polls position and end of
 * file and, at the end, repeats or advances through NextSong. NextSong and PreviousSong walk
 * either the list order or shuffleOrder at shufflePos, skipping songs that fail to open;
 * failedTries counts attempts, and once it exceeds the song count the list is cleared. Changes go
 * out as PlaybackEvents and errors through the MessageSink.
 */
#include "playback/PlaybackController.h"

#include <algorithm>
#include <climits>
#include <string_view>

#if __has_include("mp3/Mp3Analyzer.h")
#include "mp3/Mp3Analyzer.h"
// Without the analyzer the default analyzer reports OpenFailed for every file.
#define REDOZ_HAVE_ANALYZER 1
#endif
#include "playback/Shuffle.h"
#include "songlist/CrtRandom.h"
#include "songlist/ListOrder.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"
#include "songlist/SongText.h"

namespace {

// Decimal conversion that skips leading blanks, takes one sign and stops at the first
// non-digit; saturates instead of overflowing.
int64_t LeadingInteger(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    // Only one sign is taken: "--5" gives 0, since the second '-' ends the digits.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (s[i] - '0'), INT32_MAX);
    return negative ? -value : value;
}

}  // namespace

// Returns a top that shows index: unchanged if already visible, one line up or down when index is
// just outside, else the start of its page, pulled back so the last page stays full.
int32_t TopForIndex(int32_t top, int32_t visibleLines, int32_t songCount, int32_t index) {
    const int32_t v = visibleLines;
    // Without visible lines there is nothing to scroll.
    if (v <= 0) return 0;
    int32_t result;
    if (top <= index && index < top + v) {
        result = top;
    } else if (index == top - 1) {
        result = top - 1;
    } else if (index == top + v) {
        result = top + 1;
    } else {
        // With 10 lines and index 23 this gives 20; with only 25 songs it is pulled back to 15.
        result = v * (index / v);
        if (result + v > songCount) result = songCount - v;
    }
    // Fewer songs than lines makes songCount - v negative, hence the clamp.
    return std::max(result, 0);
}

// Reads minutes and seconds from colon-separated text: "3:07" gives 187 when the song lasts at
// least that long.
std::optional<int32_t> ParseSeekText(const std::string& text, uint32_t lengthSeconds) {
    if (text.find(':') == std::string::npos) return std::nullopt;
    std::vector<std::string_view> pieces;
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        std::string_view piece = rest.substr(0, colon);
        // Empty pieces are dropped, so ":30" reads as 30 minutes and "3:" as 3 minutes.
        if (!piece.empty()) pieces.push_back(piece);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    const int64_t minutes = pieces.size() > 0 ? LeadingInteger(pieces[0]) : 0;
    const int64_t seconds = pieces.size() > 1 ? LeadingInteger(pieces[1]) : 0;
    // Seconds must be 0 to 59: "3:60" is refused.
    if (seconds < 0 || seconds > 59 || minutes < 0) return std::nullopt;
    const int64_t total = minutes * 60 + seconds;
    // A position equal to the length is accepted; "4:00" for a 200 s song is refused.
    if (total > static_cast<int64_t>(lengthSeconds)) return std::nullopt;
    return static_cast<int32_t>(total);
}

PlaybackController::PlaybackController(SongList& list, CMp3Info& currentInfo,
                                       MessageSink& messages)
    : list_(list),
      currentInfo_(currentInfo),
      messages_(messages),
      engine_(std::make_unique<PlaybackEngine>()),
      analyzer_([](CMp3Info& info, const std::string& path, TagReadLevel level) {
#ifdef REDOZ_HAVE_ANALYZER
          return AnalyzeFile(info, path, level, LegacyPreference());
#else
          (void)info, (void)path, (void)level;
          return AnalyzeResult::OpenFailed;
#endif
      }) {}

PlaybackController::~PlaybackController() = default;

void PlaybackController::SetEngine(std::unique_ptr<PlaybackEngine> engine) {
    // A null engine is replaced by a base PlaybackEngine, so engine_ is never null.
    engine_ = engine ? std::move(engine) : std::make_unique<PlaybackEngine>();
}

void PlaybackController::SetTimer(PlaybackTimer* timer) { timer_ = timer; }

void PlaybackController::SetRandomSource(RandomSource source) {
    injectedRandom_ = std::move(source);
}

void PlaybackController::SetAnalyzer(Analyzer analyzer) { analyzer_ = std::move(analyzer); }

void PlaybackController::SetV1Genre(uint8_t v1genre) { list_.v1genre = v1genre; }

void PlaybackController::Announce(PlaybackEvent::Kind kind) { events_.Emit(PlaybackEvent{kind}); }

void PlaybackController::AnnounceState() {
    PlaybackEvent event{PlaybackEvent::Kind::StateChanged};
    event.state = playState;
    events_.Emit(event);
}

void PlaybackController::AnnouncePosition(bool seeked) {
    PlaybackEvent event{PlaybackEvent::Kind::PositionChanged};
    event.seeked = seeked;
    events_.Emit(event);
}

void PlaybackController::NotifyListChanged(ListChange change) {
    PlaybackEvent event{PlaybackEvent::Kind::ListChanged};
    event.list = change;
    events_.Emit(event);
}

void PlaybackController::ShowError(NoticeId error) { messages_.Notify({error}); }

void PlaybackController::StartTimer() {
    if (timerRunning) return;
    if (timer_) timer_->Start(kTickPeriodMs);
    // The flag is set even without a timer, so StartTimer and KillTimer stay paired.
    timerRunning = 1;
}

void PlaybackController::KillTimer() {
    if (!timerRunning) return;
    if (timer_) timer_->Stop();
    timerRunning = 0;
}

int32_t PlaybackController::songCount() const { return list_.songCount(); }

void PlaybackController::EnsureShuffleOrder() {
    // The order covers every song whenever shuffle is on; should a path have let the list
    // grow past it, a fresh order replaces it rather than reading past its end.
    if (shuffleOrder.size() < static_cast<size_t>(songCount())) BuildShuffleOrder(0);
}

// Out-of-range positions give entry 0.
uint16_t PlaybackController::ShuffleEntry(int32_t pos) const {
    if (pos < 0 || static_cast<size_t>(pos) >= shuffleOrder.size()) return 0;
    return shuffleOrder[static_cast<size_t>(pos)];
}

// Returns 0 on success and 1 on failure; the old song is always stopped and closed first, and
// currentIndex is set only on success, leaving callers to set it after a failure.
int PlaybackController::PlayIndex(int32_t index) {
    const bool valid = index >= 0 && index < songCount();
    CMp3Info record;
    const std::string path = valid ? list_.songPaths[static_cast<size_t>(index)] : std::string();

    engine_->Stop();
    engine_->Close();
    KillTimer();
    playState = kStopped;

    record.path = path;
    // With the v1genre setting 1 the record starts with no v1 genre before analysis.
    if (list_.v1genre == 1) record.v1Genre = CMp3Info::kV1GenreNone;
    if (valid) analyzer_(record, path, TagReadLevel::Full);
    // Replaced even on failure, so the record always describes the last attempted song.
    currentInfo_ = record;

    if (!valid || !engine_->Open(path)) {
        ShowError(NoticeId::OpenFailed);
        return 1;
    }
    list_.currentIndex = index;
    // The title is the 1-based number and the song text: index 0 gives "1 ...".
    songTitleText = std::to_string(index + 1) + " " +
                    std::string(SongTextWithoutTime(list_.songTexts[static_cast<size_t>(index)]));
    Play();
    return 0;
}

void PlaybackController::PlayOrSkip(int32_t index) {
    // A song that cannot be opened becomes current, so the advance goes on with the song
    // after it instead of trying it again.
    if (PlayIndex(index) == 1) {
        list_.currentIndex = index;
        // NextSong's count then goes on from this one failed attempt.
        failedTries = 1;
        NextSong();
    }
}

void PlaybackController::Play() {
    if (songCount() == 0) return;
    // With nothing open, starts from the first song, or the first shuffle entry.
    if (playState == kNoSong) {
        int32_t index = 0;
        if (shuffleOn) {
            EnsureShuffleOrder();
            index = ShuffleEntry(0);
        }
        PlayOrSkip(index);
        return;
    }
    if (playState == kPaused) {
        PauseToggle();
        return;
    }
    // Restarts the open song from its beginning.
    engine_->Stop();
    playState = kPlaying;
    positionSeconds = 0;
    Announce(PlaybackEvent::Kind::SongStarted);
    AnnounceState();
    // A song with infoFrame320 set to 1 starts at kInfoFrame320StartMs instead of 0.
    const uint64_t startMs = currentInfo_.infoFrame320 == 1 ? kInfoFrame320StartMs : 0;
    if (!engine_->PlayFrom(startMs)) {
        ShowError(NoticeId::PlayFailed);
        return;
    }
    StartTimer();
}

// If the engine cannot stop, the state stays as it was.
void PlaybackController::StopPlayback() {
    if (songCount() == 0 || playState == kNoSong) return;
    if (!engine_->Stop()) {
        ShowError(NoticeId::StopFailed);
        return;
    }
    KillTimer();
    playState = kStopped;
    positionSeconds = 0;
    AnnounceState();
}

// A stopped song is neither paused nor resumed.
void PlaybackController::PauseToggle() {
    if (songCount() == 0 || playState == kNoSong) return;
    if (playState == kPlaying) {
        if (!engine_->Pause()) {
            ShowError(NoticeId::PauseFailed);
            return;
        }
        playState = kPaused;
    } else if (playState == kPaused) {
        if (!engine_->Resume()) {
            ShowError(NoticeId::PlayFailed);
            return;
        }
        playState = kPlaying;
    } else {
        return;
    }
    AnnounceState();
}

void PlaybackController::SeekTo(int32_t seconds) {
    // Without an open song there is nothing to seek in.
    if (songCount() == 0 || playState == kNoSong) return;
    engine_->Stop();
    playState = kPlaying;
    positionSeconds = seconds;
    AnnouncePosition(true);
    // Negative seconds play from 0; 90 s becomes 90000 ms.
    if (!engine_->PlayFrom(static_cast<uint64_t>(std::max(seconds, 0)) * 1000)) {
        ShowError(NoticeId::SeekFailed);
        return;
    }
    // Playing again needs the tick that notices the end of the song.
    StartTimer();
}

bool PlaybackController::SeekFromText(const std::string& text) {
    // Only an open, playing or paused song can seek; SeekTo leaves it playing.
    if (playState != kPlaying && playState != kPaused) return false;
    const std::optional<int32_t> seconds = ParseSeekText(text, currentInfo_.lengthSeconds);
    if (!seconds) return false;
    SeekTo(*seconds);
    return true;
}

// Tries shufflePos first, then searches the order; returns n when the current song is absent, so
// NextSong wraps and PreviousSong steps to n - 1.
int32_t PlaybackController::LocateInShuffle() const {
    const int32_t n = songCount();
    const int32_t current = list_.currentIndex;
    if (shufflePos >= 0 && shufflePos < n && ShuffleEntry(shufflePos) == current) return shufflePos;
    for (int32_t i = 0; i < n; ++i)
        if (ShuffleEntry(i) == current) return i;
    return n;
}

// With 3 songs, attempts 1 to 3 go on and the fourth clears the list.
bool PlaybackController::CountAttempt() {
    ++failedTries;
    if (failedTries <= songCount()) return true;
    ShowError(NoticeId::NothingLoaded);
    DeleteAll();
    return false;
}

void PlaybackController::NextSong() {
    if (songCount() == 0) return;
    for (;;) {
        if (!CountAttempt()) return;
        const int32_t n = songCount();
        if (shuffleOn) {
            EnsureShuffleOrder();
            // From no song the order starts at its first entry; otherwise at the entry after the
            // current song.
            shufflePos = playState == kNoSong ? 0 : LocateInShuffle() + 1;
            if (shufflePos < n) {
                const int32_t index = ShuffleEntry(shufflePos);
                if (PlayIndex(index) == 0) return;
                // The failed song becomes current, so LocateInShuffle finds it and the next pass
                // moves past it.
                list_.currentIndex = index;
                continue;
            }
            // Past the end of the order: back to its first entry, left stopped unless repeat all
            // is on.
            shufflePos = 0;
            const int32_t index = ShuffleEntry(0);
            if (PlayIndex(index) == 1) {
                list_.currentIndex = index;
                continue;
            }
            if (repeatMode != kRepeatAll) StopPlayback();
            return;
        }
        if (playState == kNoSong) {
            if (PlayIndex(0) == 0) return;
            // Song 0 failed: go on with the song after it.
            list_.currentIndex = 0;
            failedTries = 1;
            continue;
        }
        // Linear advance; -1 becomes 0.
        if (list_.currentIndex < n - 1) {
            list_.currentIndex = std::max(list_.currentIndex, -1) + 1;
            if (PlayIndex(list_.currentIndex) == 0) return;
            continue;
        }
        // The last song was current: back to the top of the list.
        Announce(PlaybackEvent::Kind::WrappedToStart);
        list_.currentIndex = 0;
        // A failing song 0 continues the advance from it; failedTries keeps counting across the
        // recursion.
        if (PlayIndex(0) == 1) NextSong();
        // Without repeat all, the list ends stopped on its first song.
        if (repeatMode != kRepeatAll) StopPlayback();
        return;
    }
}

void PlaybackController::PreviousSong() {
    if (songCount() == 0) return;
    for (;;) {
        if (!CountAttempt()) return;
        const int32_t n = songCount();
        if (shuffleOn) {
            EnsureShuffleOrder();
            // From no song, position 0; otherwise the entry before the current song.
            shufflePos = playState == kNoSong ? 0 : LocateInShuffle() - 1;
            if (shufflePos >= 0) {
                const int32_t index = ShuffleEntry(shufflePos);
                if (PlayIndex(index) == 0) return;
                list_.currentIndex = index;
                continue;
            }
            // At the start of the order without repeat all, and with no failure yet, stay put.
            if (repeatMode != kRepeatAll && failedTries == 1) {
                shufflePos = 0;
                return;
            }
            // Wraps to the last entry of the order.
            shufflePos = n - 1;
            const int32_t index = ShuffleEntry(shufflePos);
            if (PlayIndex(index) == 1) {
                list_.currentIndex = index;
                continue;
            }
            if (repeatMode != kRepeatAll) StopPlayback();
            return;
        }
        if (playState == kNoSong) {
            PlayOrSkip(0);
            return;
        }
        if (list_.currentIndex > 0) {
            // The min keeps an index past the end from stepping outside the list.
            list_.currentIndex = std::min(list_.currentIndex, n) - 1;
            if (PlayIndex(list_.currentIndex) == 0) return;
            continue;
        }
        // At song 0 without repeat all and no failure yet, stay put.
        if (repeatMode != kRepeatAll && failedTries == 1) return;
        list_.currentIndex = n - 1;
        // A failing last song continues backward from it.
        if (PlayIndex(list_.currentIndex) == 1) PreviousSong();
        if (repeatMode != kRepeatAll) StopPlayback();
        return;
    }
}

// Called per timer tick; a position the engine cannot report skips the tick.
void PlaybackController::PlaybackTick() {
    if (playState == kNoSong) return;
    const std::optional<int32_t> position = engine_->GetPositionSeconds();
    if (!position) return;
    const int32_t p = *position;
    if (playState != kPlaying) return;
    if (p != positionSeconds) {
        positionSeconds = p;
        AnnouncePosition(false);
    }
    // At the end: replay for repeat one, otherwise advance with a fresh attempt count.
    if (engine_->HasEnded() == EndOfFile::Reached) {
        StopPlayback();
        if (repeatMode == kRepeatOne) {
            Play();
        } else {
            failedTries = 0;
            NextSong();
        }
        return;
    }
    // Sent only when the song has not ended in this tick.
    Announce(PlaybackEvent::Kind::Tick);
}

void PlaybackController::ToggleShuffle() {
    if (shuffleOn == 1) {
        shuffleOn = 0;
        Announce(PlaybackEvent::Kind::ShuffleChanged);
        return;
    }
    shuffleOn = 1;
    // The mode passed is 1 with a song playing or paused, else 0.
    if (songCount() > 0) BuildShuffleOrder(playState == kPlaying || playState == kPaused ? 1 : 0);
    Announce(PlaybackEvent::Kind::ShuffleChanged);
}

void PlaybackController::CycleRepeat() {
    // Cycles off, one, all, off.
    repeatMode = repeatMode == kRepeatOff ? kRepeatOne
                 : repeatMode == kRepeatOne ? kRepeatAll
                                            : kRepeatOff;
    Announce(PlaybackEvent::Kind::RepeatChanged);
}

void PlaybackController::ToggleRepeatOne() {
    repeatMode = repeatMode == kRepeatOne ? kRepeatOff : kRepeatOne;
    Announce(PlaybackEvent::Kind::RepeatChanged);
}

void PlaybackController::ToggleRepeatAll() {
    repeatMode = repeatMode == kRepeatAll ? kRepeatOff : kRepeatAll;
    Announce(PlaybackEvent::Kind::RepeatChanged);
}

// An injected source, when set, supplies the numbers; otherwise a time-seeded CrtRandom is made
// per call.
void PlaybackController::BuildShuffleOrder(int mode) {
    if (injectedRandom_) {
        ::BuildShuffleOrder(shuffleOrder, shufflePos, mode, songCount(), list_.currentIndex,
                            list_.firstNewIndex, injectedRandom_);
        return;
    }
    CrtRandom random = CrtRandom::TimeSeeded();
    ::BuildShuffleOrder(shuffleOrder, shufflePos, mode, songCount(), list_.currentIndex,
                        list_.firstNewIndex, [&random] { return random(); });
}

uint64_t PlaybackController::SavePlayback() {
    const std::optional<int32_t> p = engine_->GetPositionSeconds();
    if (!p) {
        ShowError(NoticeId::PositionFailed);
        return 0;
    }
    // Whole seconds in milliseconds: 75 s gives 75000; negatives give 0.
    return static_cast<uint64_t>(std::max(*p, 0)) * 1000;
}

// Pairs with SavePlayback: stopped stays stopped; otherwise plays from positionMs and pauses again
// if it was paused.
void PlaybackController::RestorePlayback(uint64_t positionMs, uint8_t previousState) {
    engine_->Stop();
    if (previousState == kStopped) {
        StopPlayback();
        return;
    }
    playState = kPlaying;
    positionSeconds = static_cast<int32_t>(positionMs / 1000);
    AnnouncePosition(true);
    if (!engine_->PlayFrom(positionMs)) {
        ShowError(NoticeId::RestoreFailed);
        return;
    }
    StartTimer();
    // PauseToggle pauses only from kPlaying, so it must follow the restart.
    if (previousState == kPaused) PauseToggle();
}

// Leaves kStopped; ClearSongList is what sets kNoSong.
void PlaybackController::StopAndClose() {
    engine_->Stop();
    engine_->Close();
    KillTimer();
    playState = kStopped;
}

// Mode 0 plays from the start, mode 2 plays the first new song, any other value only adds.
void PlaybackController::AfterAdd(int mode) {
    const int32_t n = songCount();
    // Modes 0 and 2 on an empty list act as mode 1.
    if ((mode == 0 || mode == 2) && n == 0) mode = 1;  // nothing to play
    if (!shuffleOn) {
        if (mode == 0) {
            PlayOrSkip(0);
        } else if (mode == 2) {
            // firstNewIndex is clamped into the list before playing.
            PlayOrSkip(std::clamp(list_.firstNewIndex, 0, n - 1));
        }
        // Announced after any song has started, so a list drawn for it shows the final state.
        NotifyListChanged(ListChange::Added);
        return;
    }
    if (mode == 0) {
        BuildShuffleOrder(0);
        PlayOrSkip(ShuffleEntry(0));
    } else if (mode == 2) {
        // The order is rebuilt with mode 3 before the first new song is looked up in it.
        BuildShuffleOrder(3);
        const int32_t target = std::clamp(list_.firstNewIndex, 0, n - 1);
        int32_t found = -1;
        // Searches after the current place first, then the whole order.
        for (int32_t i = std::max(shufflePos + 1, 0); i < n && found < 0; ++i)
            if (ShuffleEntry(i) == target) found = i;
        for (int32_t i = 0; i < n && found < 0; ++i)
            if (ShuffleEntry(i) == target) found = i;
        // A target missing from the order leaves shufflePos at 0.
        shufflePos = std::max(found, 0);
        PlayOrSkip(target);
    } else {
        // Adding without playing rebuilds the order with mode 2.
        if (n > 0) BuildShuffleOrder(2);
    }
    NotifyListChanged(ListChange::Added);
}

// Resets to no song, with an empty order and no timer.
void PlaybackController::ClearSongList() {
    list_.Clear();
    playState = kNoSong;
    shufflePos = 0;
    shuffleOrder.clear();
    KillTimer();
    NotifyListChanged(ListChange::Cleared);
}

// A stopped or open song is closed before the list empties.
void PlaybackController::DeleteAll() {
    if (songCount() < 1) return;
    if (playState != kNoSong) StopAndClose();
    ClearSongList();
}

// countBefore is the order's length before index was removed from the list.
void PlaybackController::RemoveFromShuffle(int32_t index, int32_t countBefore) {
    ::RemoveFromShuffleOrder(shuffleOrder, countBefore, index);
}
