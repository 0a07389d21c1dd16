/*
 * Implements the vbmp3_* functions over libmpg123, sending decoded audio to an out123 device, a
 * WAV writer, or a null output paced in real time. All state lives in one static Library under one
 * mutex; the API functions change it and notify the condition variable, while one playback thread
 * started by vbmp3_play decodes chunks, applies pending seeks, handles pause and advances
 * positionFrames. JoinWorker ends that thread for open, play, stop, close and free, and leaves the
 * state stopped. The decoder is forced to one output format, so positions are counted in frames at
 * kOutputRate.
 */
#include "platform/media/Vbmp3Library.h"

#include <mpg123.h>
#include <out123.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/media/AudioOutput.h"
#include "platform/media/WavWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
using media::AudioOutputKind;
using media::kOutputBytesPerFrame;
using media::kOutputChannels;
using media::kOutputRate;

// Output starts a moment after vbmp3_play, or at once when the caller makes any other
// call than vbmp3_seek: a seek given right after play (to the wanted second) then takes
// effect before the first audio goes out. The WAV output, which runs ahead of real time,
// waits longer, so that no audio from the beginning reaches the file.
constexpr auto kStartLatency = std::chrono::milliseconds(40);
constexpr auto kWavStartLatency = std::chrono::milliseconds(1000);
// 4 × 1152 output frames per read, in bytes.
constexpr size_t kChunkBytes = 4 * 1152 * kOutputBytesPerFrame;  // about 0.1 s

struct Library {
    std::mutex mutex;
    std::condition_variable wake;
    bool initialised = false;
    media::AudioOutputChoice output;
    out123_handle* device = nullptr;  // default output only
    // out123_start runs once per device and stays in effect across plays until vbmp3_free.
    bool deviceStarted = false;
    std::shared_ptr<media::WavWriter> wav;

    mpg123_handle* decoder = nullptr;
    std::thread worker;
    int32_t state = kVbmp3Stopped;
    bool stopRequested = false;
    // False only between vbmp3_play and the first call that releases the start; while false the
    // thread waits out the start latency.
    bool startReleased = true;
    // Set by vbmp3_seek, taken and cleared by the playback thread.
    std::optional<int32_t> pendingSeekSeconds;
    uint64_t positionFrames = 0;  // output frames (kOutputRate) from the file's start
    double lengthSeconds = -1.0;  // of the open file, -1 unknown

    // A process may end without vbmp3_free: the thread must not outlive the library.
    ~Library() {
        {
            // The flag is set under the lock so the thread's wait predicates see it, then the
            // thread is joined before the decoder and device it uses are freed.
            std::lock_guard lock(mutex);
            stopRequested = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
        if (decoder) {
            mpg123_close(decoder);
            mpg123_delete(decoder);
        }
        if (device) out123_del(device);
    }
};

// A function-local static: built on first use, destroyed at process exit by the destructor above.
Library& Lib() {
    static Library library;
    return library;
}

double FrameSeconds(uint64_t frames) { return static_cast<double>(frames) / kOutputRate; }

// Moves the decoder to a whole second. Called by the playback thread with the lock held.
bool SeekDecoder(Library& lib, int32_t seconds) {
    // Offsets count output frames, so the seek is sample-exact whatever the file's rate.
    if (mpg123_seek(lib.decoder, static_cast<off_t>(seconds) * kOutputRate, SEEK_SET) < 0) return false;
    // 5 seconds becomes 5 × kOutputRate frames.
    lib.positionFrames = static_cast<uint64_t>(seconds) * kOutputRate;
    return true;
}

// Output of one decoded chunk. Called without the lock. Real-time pacing for the null
// output waits until the chunk's end time, so the position never runs ahead.
void Emit(Library& lib, const unsigned char* pcm, size_t bytes, Clock::time_point paceStart,
          uint64_t& pacedFrames, std::unique_lock<std::mutex>& lock) {
    // For the device and the WAV file the lock is dropped during the write, so pause, seek and
    // getState calls do not wait for it.
    switch (lib.output.kind) {
    case AudioOutputKind::Default:
        lock.unlock();
        out123_play(lib.device, const_cast<unsigned char*>(pcm), bytes);
        lock.lock();
        break;
    case AudioOutputKind::Wav:
        lock.unlock();
        lib.wav->Append(pcm, bytes);
        lock.lock();
        break;
    case AudioOutputKind::Null: {
        // Due time is paceStart plus all frames emitted since then: three chunks of 4608 frames at
        // a rate R are due 13824 / R s after paceStart. The wait ends early on stop or seek.
        pacedFrames += bytes / kOutputBytesPerFrame;
        const auto due = paceStart + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(FrameSeconds(pacedFrames)));
        lib.wake.wait_until(lock, due, [&] { return lib.stopRequested || lib.pendingSeekSeconds.has_value(); });
        break;
    }
    }
}

void PlaybackThread() {
    Library& lib = Lib();
    std::unique_lock lock(lib.mutex);
    // Ends on release, on stop, or on timeout, whichever comes first.
    lib.wake.wait_for(lock, lib.output.kind == AudioOutputKind::Wav ? kWavStartLatency : kStartLatency,
                      [&] { return lib.stopRequested || lib.startReleased; });
    std::array<unsigned char, kChunkBytes> buffer{};
    Clock::time_point paceStart = Clock::now();
    uint64_t pacedFrames = 0;
    bool devicePaused = false;
    auto restartPacing = [&] {
        paceStart = Clock::now();
        pacedFrames = 0;
    };

    while (!lib.stopRequested) {
        // The device is paused once; the wait ends on resume, stop or a seek.
        if (lib.state == kVbmp3Paused) {
            if (lib.device && !devicePaused) {
                out123_pause(lib.device);
                devicePaused = true;
            }
            lib.wake.wait(lock, [&] { return lib.stopRequested || lib.state != kVbmp3Paused || lib.pendingSeekSeconds; });
            // A seek while paused is applied at once, and out123_drop discards audio buffered from
            // the old position.
            if (lib.state == kVbmp3Paused && !lib.stopRequested && lib.pendingSeekSeconds) {
                SeekDecoder(lib, *lib.pendingSeekSeconds);
                lib.pendingSeekSeconds.reset();
                if (lib.device) out123_drop(lib.device);
            }
            // Real-time pacing counts from the moment playback continues, not across the pause.
            pacedFrames = 0;
            continue;
        }
        // Reached only after a pause has ended, so the device continues before the next chunk is
        // written.
        if (devicePaused) {
            out123_continue(lib.device);
            devicePaused = false;
        }
        // A seek while playing drops buffered device audio and restarts pacing from the new point.
        if (lib.pendingSeekSeconds) {
            SeekDecoder(lib, *lib.pendingSeekSeconds);
            lib.pendingSeekSeconds.reset();
            if (lib.device) out123_drop(lib.device);
            restartPacing();
        }
        // After a pause pacedFrames is 0, so pacing counts from now.
        if (pacedFrames == 0) restartPacing();

        size_t done = 0;
        const int result = mpg123_read(lib.decoder, buffer.data(), buffer.size(), &done);
        if (done > 0) {
            Emit(lib, buffer.data(), done, paceStart, pacedFrames, lock);
            // A seek that arrived while Emit had the lock dropped already set positionFrames to
            // its target; the old chunk must not move it on.
            if (!lib.pendingSeekSeconds) lib.positionFrames += done / kOutputBytesPerFrame;
        }
        // Ends on MPG123_DONE or on an error that produced no data; MPG123_NEW_FORMAT keeps the
        // loop going. Draining, with the lock dropped, lets the device play out what it holds.
        if (result == MPG123_DONE || (result != MPG123_OK && result != MPG123_NEW_FORMAT && done == 0)) {
            if (lib.device) {
                lock.unlock();
                out123_drain(lib.device);
                lock.lock();
            }
            break;
        }
    }
    // Played to the end (or stopped): the library reports "stopped".
    lib.state = kVbmp3Stopped;
}

// Repeated calls do nothing once the start is released.
void ReleaseStart(Library& lib) {
    if (lib.startReleased) return;
    lib.startReleased = true;
    lib.wake.notify_all();
}

// Used with the lock held; joins the playback thread, then resets the flags so the next vbmp3_play
// starts clean.
void JoinWorker(Library& lib, std::unique_lock<std::mutex>& lock) {
    if (!lib.worker.joinable()) return;
    lib.stopRequested = true;
    lib.wake.notify_all();
    // The thread is moved out before unlocking, so another caller taking the lock finds nothing
    // left to join.
    std::thread worker = std::move(lib.worker);
    lock.unlock();
    worker.join();
    lock.lock();
    lib.stopRequested = false;
    lib.pendingSeekSeconds.reset();
    lib.state = kVbmp3Stopped;
    if (lib.device) {
        // Discards audio queued by the ended playback.
        out123_drop(lib.device);
    }
}

void CloseDecoder(Library& lib) {
    if (!lib.decoder) return;
    mpg123_close(lib.decoder);
    mpg123_delete(lib.decoder);
    lib.decoder = nullptr;
    lib.positionFrames = 0;
}

// Must be applied before mpg123_open, so decoding uses only this format.
bool RestrictToOutputFormat(mpg123_handle* decoder) {
    // One output format whatever the file: mono is doubled, other rates are resampled.
    return mpg123_format_none(decoder) == MPG123_OK &&
           mpg123_format(decoder, kOutputRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK;
}

// Frame count times seconds per frame: 1000 frames of 0.026 s give 26 s; -1 when either is
// unknown.
double LengthSeconds(mpg123_handle* decoder) {
    const off_t frames = mpg123_framelength(decoder);
    const double secondsPerFrame = mpg123_tpf(decoder);
    return frames > 0 && secondsPerFrame > 0 ? static_cast<double>(frames) * secondsPerFrame : -1.0;
}

void FillInfo(mpg123_handle* decoder, Vbmp3Info* info) {
    std::memset(info, 0, sizeof *info);
    mpg123_frameinfo2 frame{};
    if (mpg123_info2(decoder, &frame) == MPG123_OK) {
        info->sampleRate = static_cast<int32_t>(frame.rate);
        info->channels = frame.mode == MPG123_M_MONO ? 1 : 2;
        info->bitrateKbps = frame.bitrate;
        info->vbr = frame.vbr == MPG123_CBR ? 0 : 1;
        // MPG123_2_5 falls through to 3.
        info->mpegVersion = frame.version == MPG123_1_0 ? 1 : frame.version == MPG123_2_0 ? 2 : 3;
        info->layer = frame.layer;
    }
    const double length = LengthSeconds(decoder);
    // Truncated to whole seconds: 26.9 becomes 26.
    info->lengthSeconds = length >= 0 ? static_cast<int32_t>(length) : -1;
}

}  // namespace

// Repeated calls after success return 1 at once. A failed device open leaves initialised false, so
// init can be tried again.
int32_t vbmp3_init() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (lib.initialised) return 1;
#if MPG123_API_VERSION < 46
    if (mpg123_init() != MPG123_OK) return 0;
#endif
    lib.output = media::AudioOutputFromEnvironment();
    switch (lib.output.kind) {
    case AudioOutputKind::Default:
        lib.device = out123_new();
        if (!lib.device) return 0;
        out123_param_int(lib.device, OUT123_ADD_FLAGS, OUT123_QUIET);
        if (out123_open(lib.device, nullptr, nullptr) != OUT123_OK) {
            out123_del(lib.device);
            lib.device = nullptr;
            return 0;
        }
        break;
    case AudioOutputKind::Wav: lib.wav = media::WavWriter::ForPath(lib.output.wavPath); break;
    case AudioOutputKind::Null: break;
    }
    lib.initialised = true;
    return 1;
}

// The thread is joined before the decoder and device it uses are freed.
int32_t vbmp3_free() {
    Library& lib = Lib();
    std::unique_lock lock(lib.mutex);
    if (!lib.initialised) return 0;
    JoinWorker(lib, lock);
    CloseDecoder(lib);
    if (lib.device) {
        out123_del(lib.device);
        lib.device = nullptr;
        lib.deviceStarted = false;
    }
    if (lib.wav) {
        lib.wav->Close();
        lib.wav.reset();
    }
    lib.initialised = false;
    return 1;
}

// Any open file is closed first, so a failed open leaves no file open. fail frees the new decoder,
// which is not yet stored in lib.
int32_t vbmp3_open(const char* path, Vbmp3Info* info) {
    Library& lib = Lib();
    std::unique_lock lock(lib.mutex);
    if (!lib.initialised || !path || !info) return 0;
    JoinWorker(lib, lock);
    CloseDecoder(lib);

    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    if (!decoder) return 0;
    auto fail = [&] {
        mpg123_close(decoder);
        mpg123_delete(decoder);
        return 0;
    };
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Junk before the first frame is skipped only within a small limit, so that a file
    // of another kind is refused instead of being searched for something frame-like.
    mpg123_param(decoder, MPG123_RESYNC_LIMIT, 4096, 0.0);
    if (!RestrictToOutputFormat(decoder) || mpg123_open(decoder, path) != MPG123_OK) return fail();
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK) return fail();
    mpg123_frameinfo2 frame{};
    // Only Layer III is accepted; files of other layers are refused here.
    if (mpg123_info2(decoder, &frame) != MPG123_OK || frame.layer != 3) return fail();
    FillInfo(decoder, info);
    lib.decoder = decoder;
    // Kept as a double so vbmp3_seek can bound the target against the exact length.
    lib.lengthSeconds = LengthSeconds(decoder);
    lib.positionFrames = 0;
    lib.state = kVbmp3Stopped;
    return 1;
}

int32_t vbmp3_close() {
    Library& lib = Lib();
    std::unique_lock lock(lib.mutex);
    if (!lib.initialised) return 0;
    JoinWorker(lib, lock);
    CloseDecoder(lib);
    return 1;
}

int32_t vbmp3_play() {
    Library& lib = Lib();
    std::unique_lock lock(lib.mutex);
    if (!lib.initialised || !lib.decoder) return 0;
    JoinWorker(lib, lock);
    // Every play starts from the file's beginning, even after a stop partway through.
    if (mpg123_seek(lib.decoder, 0, SEEK_SET) < 0) return 0;
    if (lib.device && !lib.deviceStarted) {
        if (out123_start(lib.device, kOutputRate, kOutputChannels, MPG123_ENC_SIGNED_16) != OUT123_OK) return 0;
        lib.deviceStarted = true;
    }
    lib.positionFrames = 0;
    lib.state = kVbmp3Playing;
    // The new thread waits for the start latency or the next releasing call.
    lib.startReleased = false;
    lib.worker = std::thread(PlaybackThread);
    return 1;
}

int32_t vbmp3_stop() {
    Library& lib = Lib();
    std::unique_lock lock(lib.mutex);
    if (!lib.initialised) return 0;
    // Joining leaves the state stopped; the next play seeks back to the start.
    JoinWorker(lib, lock);
    lib.positionFrames = 0;
    return 1;
}

int32_t vbmp3_pause() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    // The start is released even when the call then fails.
    ReleaseStart(lib);
    if (!lib.initialised || lib.state == kVbmp3Stopped) return 0;
    lib.state = kVbmp3Paused;
    lib.wake.notify_all();
    return 1;
}

int32_t vbmp3_restart() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    ReleaseStart(lib);
    // The thread sees the new state in its pause wait or on its next loop.
    if (!lib.initialised || lib.state == kVbmp3Stopped) return 0;
    lib.state = kVbmp3Playing;
    lib.wake.notify_all();
    return 1;
}

int32_t vbmp3_seek(int32_t seconds) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (!lib.initialised || !lib.decoder || lib.state == kVbmp3Stopped || seconds < 0) return 0;
    // A length of 30.5 s accepts 30 and refuses 31; with an unknown length any non-negative second
    // is accepted.
    if (lib.lengthSeconds >= 0 && static_cast<double>(seconds) > lib.lengthSeconds) return 0;
    lib.pendingSeekSeconds = seconds;
    // Set at once, so getState reports the target before the thread applies the seek.
    lib.positionFrames = static_cast<uint64_t>(seconds) * kOutputRate;
    lib.wake.notify_all();
    return 1;
}

// Also releases the start; the position is truncated to whole seconds.
int32_t vbmp3_getState(int32_t* seconds) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    ReleaseStart(lib);
    if (seconds) {
        *seconds = static_cast<int32_t>(lib.positionFrames / kOutputRate);
    }
    return lib.initialised ? lib.state : kVbmp3Stopped;
}
