#include "platform/media/Mpg123Library.h"

#include <mpg123.h>
#include <out123.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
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
constexpr size_t kChunkBytes = 4 * 1152 * kOutputBytesPerFrame;  // about 0.1 s

// The null output decodes a step of about one second at a time, while the clock is still
// this far short of the end of what it has decoded, and sleeps in between: one wake-up
// per second of audio.
constexpr uint64_t kNullStepFrames = kOutputRate;
constexpr uint64_t kNullLeadFrames = kOutputRate / 4;

// The open file, read through a large buffer: the decoder asks for about one frame at a
// time, which would otherwise cost one read call per frame.
struct InputFile {
    std::FILE* file = nullptr;
    std::array<char, 64 * 1024> buffer;

    static std::unique_ptr<InputFile> Open(const char* path) {
        auto input = std::make_unique<InputFile>();
        input->file = std::fopen(path, "rb");
        if (!input->file || std::setvbuf(input->file, input->buffer.data(), _IOFBF, input->buffer.size()) != 0)
            return nullptr;
        return input;
    }
    ~InputFile() {
        if (file) std::fclose(file);
    }
};

mpg123_ssize_t ReadInput(void* handle, void* buffer, size_t bytes) {
    std::FILE* file = static_cast<InputFile*>(handle)->file;
    const size_t done = std::fread(buffer, 1, bytes, file);
    return done == 0 && std::ferror(file) ? -1 : static_cast<mpg123_ssize_t>(done);
}

off_t SeekInput(void* handle, off_t offset, int whence) {
    std::FILE* file = static_cast<InputFile*>(handle)->file;
    return fseeko(file, offset, whence) == 0 ? ftello(file) : -1;
}

struct Library {
    std::mutex mutex;
    std::condition_variable wake;
    bool initialised = false;
    media::AudioOutputChoice output;
    out123_handle* device = nullptr;  // default output only
    bool deviceStarted = false;
    std::shared_ptr<media::WavWriter> wav;

    mpg123_handle* decoder = nullptr;
    std::unique_ptr<InputFile> input;  // the decoder's file; outlives it
    std::thread worker;
    int32_t state = kVbmp3Stopped;
    bool stopRequested = false;
    bool startReleased = true;
    std::optional<int32_t> pendingSeekSeconds;
    uint64_t positionFrames = 0;  // output frames (kOutputRate) from the file's start
    double lengthSeconds = -1.0;  // of the open file, -1 unknown

    // The null output's clock. While it runs, the position is clockFrames plus the real
    // time since clockStart, but never beyond decodedFrames, the end of what has been
    // decoded; while it stands, the position is positionFrames.
    bool clockRunning = false;
    Clock::time_point clockStart;
    uint64_t clockFrames = 0;
    uint64_t decodedFrames = 0;

    // A process may end without vbmp3_free: the thread must not outlive the library.
    ~Library() {
        {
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

Library& Lib() {
    static Library library;
    return library;
}

// The position at a moment, in output frames. Called with the lock held.
uint64_t PositionFrames(const Library& lib, Clock::time_point now) {
    if (!lib.clockRunning) return lib.positionFrames;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - lib.clockStart).count();
    const uint64_t played = elapsed > 0 ? static_cast<uint64_t>(elapsed) * kOutputRate / 1'000'000'000u : 0;
    return std::min(lib.clockFrames + played, lib.decodedFrames);
}

// The moment the running clock reaches a position (never earlier: the division rounds up).
Clock::time_point ClockReaches(const Library& lib, uint64_t frames) {
    const uint64_t ahead = frames > lib.clockFrames ? frames - lib.clockFrames : 0;
    return lib.clockStart + std::chrono::nanoseconds((ahead * 1'000'000'000u + kOutputRate - 1) / kOutputRate);
}

// Stops the null output's clock at the current position. Called with the lock held.
void StopClock(Library& lib) {
    if (!lib.clockRunning) return;
    lib.positionFrames = PositionFrames(lib, Clock::now());
    lib.clockRunning = false;
}

// Moves the decoder to a whole second. Called by the playback thread with the lock held.
bool SeekDecoder(Library& lib, int32_t seconds) {
    // Offsets count output frames, so the seek is sample-exact whatever the file's rate.
    if (mpg123_seek(lib.decoder, static_cast<off_t>(seconds) * kOutputRate, SEEK_SET) < 0) return false;
    lib.positionFrames = static_cast<uint64_t>(seconds) * kOutputRate;
    return true;
}

// Output of one decoded chunk to the sound device or the WAV file. Called with the lock
// held; the lock is released while the chunk goes out.
void Emit(Library& lib, const unsigned char* pcm, size_t bytes, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    if (lib.output.kind == AudioOutputKind::Wav) {
        lib.wav->Append(pcm, bytes);
    } else {
        out123_play(lib.device, const_cast<unsigned char*>(pcm), bytes);
    }
    lock.lock();
}

struct DecodedStep {
    uint64_t frames = 0;
    bool ended = false;  // the decoder has given the file's last frame
};

// Decodes at least `wanted` output frames (or up to the end), frame by frame straight
// from the decoder's own buffer: the null output discards the sound, so nothing is copied.
DecodedStep DecodeStep(mpg123_handle* decoder, uint64_t wanted) {
    DecodedStep step;
    while (step.frames < wanted) {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(decoder, &frameNumber, &audio, &bytes);
        step.frames += bytes / kOutputBytesPerFrame;
        if (result == MPG123_DONE || (result != MPG123_OK && result != MPG123_NEW_FORMAT && bytes == 0)) {
            step.ended = true;
            break;
        }
    }
    return step;
}

// The null output: real-time pacing without a device. It decodes a step ahead of the
// clock and sleeps until the clock comes near the end of the step; the position comes
// from the clock, so it moves smoothly, never runs ahead of real time and never passes
// what has been decoded. Pause, seek and stop wake the sleep at once. The file has
// played to its end when the clock reaches the end of the last step.
void NullPlayback(Library& lib, std::unique_lock<std::mutex>& lock) {
    bool ended = false;
    lib.decodedFrames = lib.positionFrames;
    while (!lib.stopRequested) {
        if (lib.pendingSeekSeconds) {
            // vbmp3_seek has stopped the clock and set the position.
            SeekDecoder(lib, *lib.pendingSeekSeconds);
            lib.pendingSeekSeconds.reset();
            lib.decodedFrames = lib.positionFrames;
            ended = false;
            continue;
        }
        if (lib.state == kVbmp3Paused) {
            // vbmp3_pause has stopped the clock: the position holds.
            lib.wake.wait(lock, [&] {
                return lib.stopRequested || lib.state != kVbmp3Paused || lib.pendingSeekSeconds.has_value();
            });
            continue;
        }
        if (!lib.clockRunning) {
            // Play, continue after a pause, or a seek: the clock runs on from the position.
            lib.clockStart = Clock::now();
            lib.clockFrames = lib.positionFrames;
            lib.clockRunning = true;
        }
        const uint64_t position = PositionFrames(lib, Clock::now());
        if (!ended && position + kNullLeadFrames >= lib.decodedFrames) {
            // Only this thread uses the decoder while it runs: decode without the lock.
            lock.unlock();
            const DecodedStep step = DecodeStep(lib.decoder, kNullStepFrames);
            lock.lock();
            // A seek meanwhile makes the step belong to the old position.
            if (lib.pendingSeekSeconds) continue;
            lib.decodedFrames += step.frames;
            ended = step.ended;
            continue;
        }
        if (ended && position >= lib.decodedFrames) break;
        const auto due = ClockReaches(lib, ended ? lib.decodedFrames : lib.decodedFrames - kNullLeadFrames);
        lib.wake.wait_until(lock, due, [&] {
            return lib.stopRequested || !lib.clockRunning || lib.state != kVbmp3Playing;
        });
    }
    StopClock(lib);
}

void PlaybackThread() {
    Library& lib = Lib();
    std::unique_lock lock(lib.mutex);
    lib.wake.wait_for(lock, lib.output.kind == AudioOutputKind::Wav ? kWavStartLatency : kStartLatency,
                      [&] { return lib.stopRequested || lib.startReleased; });
    if (lib.output.kind == AudioOutputKind::Null) {
        NullPlayback(lib, lock);
        lib.state = kVbmp3Stopped;
        return;
    }
    std::array<unsigned char, kChunkBytes> buffer{};
    bool devicePaused = false;

    while (!lib.stopRequested) {
        if (lib.state == kVbmp3Paused) {
            if (lib.device && !devicePaused) {
                out123_pause(lib.device);
                devicePaused = true;
            }
            lib.wake.wait(lock, [&] { return lib.stopRequested || lib.state != kVbmp3Paused || lib.pendingSeekSeconds; });
            if (lib.state == kVbmp3Paused && !lib.stopRequested && lib.pendingSeekSeconds) {
                SeekDecoder(lib, *lib.pendingSeekSeconds);
                lib.pendingSeekSeconds.reset();
                if (lib.device) out123_drop(lib.device);
            }
            continue;
        }
        if (devicePaused) {
            out123_continue(lib.device);
            devicePaused = false;
        }
        if (lib.pendingSeekSeconds) {
            SeekDecoder(lib, *lib.pendingSeekSeconds);
            lib.pendingSeekSeconds.reset();
            if (lib.device) out123_drop(lib.device);
        }

        size_t done = 0;
        const int result = mpg123_read(lib.decoder, buffer.data(), buffer.size(), &done);
        if (done > 0) {
            Emit(lib, buffer.data(), done, lock);
            if (!lib.pendingSeekSeconds) lib.positionFrames += done / kOutputBytesPerFrame;
        }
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

void ReleaseStart(Library& lib) {
    if (lib.startReleased) return;
    lib.startReleased = true;
    lib.wake.notify_all();
}

void JoinWorker(Library& lib, std::unique_lock<std::mutex>& lock) {
    if (!lib.worker.joinable()) return;
    lib.stopRequested = true;
    lib.wake.notify_all();
    std::thread worker = std::move(lib.worker);
    lock.unlock();
    worker.join();
    lock.lock();
    lib.stopRequested = false;
    lib.pendingSeekSeconds.reset();
    lib.clockRunning = false;
    lib.state = kVbmp3Stopped;
    if (lib.device) {
        out123_drop(lib.device);
    }
}

void CloseDecoder(Library& lib) {
    if (!lib.decoder) return;
    mpg123_close(lib.decoder);
    mpg123_delete(lib.decoder);
    lib.decoder = nullptr;
    lib.input.reset();
    lib.positionFrames = 0;
}

bool RestrictToOutputFormat(mpg123_handle* decoder) {
    // One output format whatever the file: mono is doubled, other rates are resampled.
    return mpg123_format_none(decoder) == MPG123_OK &&
           mpg123_format(decoder, kOutputRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK;
}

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
        info->mpegVersion = frame.version == MPG123_1_0 ? 1 : frame.version == MPG123_2_0 ? 2 : 3;
        info->layer = frame.layer;
    }
    const double length = LengthSeconds(decoder);
    info->lengthSeconds = length >= 0 ? static_cast<int32_t>(length) : -1;
}

}  // namespace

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
    // The player reads the tags itself: an ID3v2 tag is passed over by its size, never
    // read in (a tag with a large picture would otherwise be held whole).
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
    // Junk before the first frame is skipped only within a small limit, so that a file
    // of another kind is refused instead of being searched for something frame-like.
    mpg123_param(decoder, MPG123_RESYNC_LIMIT, 4096, 0.0);
    std::unique_ptr<InputFile> input = InputFile::Open(path);
    if (!input || !RestrictToOutputFormat(decoder) ||
        mpg123_replace_reader_handle(decoder, ReadInput, SeekInput, nullptr) != MPG123_OK ||
        mpg123_open_handle(decoder, input.get()) != MPG123_OK)
        return fail();
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK) return fail();
    mpg123_frameinfo2 frame{};
    if (mpg123_info2(decoder, &frame) != MPG123_OK || frame.layer != 3) return fail();
    FillInfo(decoder, info);
    lib.decoder = decoder;
    lib.input = std::move(input);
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
    if (mpg123_seek(lib.decoder, 0, SEEK_SET) < 0) return 0;
    if (lib.device && !lib.deviceStarted) {
        if (out123_start(lib.device, kOutputRate, kOutputChannels, MPG123_ENC_SIGNED_16) != OUT123_OK) return 0;
        lib.deviceStarted = true;
    }
    lib.positionFrames = 0;
    lib.state = kVbmp3Playing;
    lib.startReleased = false;
    lib.worker = std::thread(PlaybackThread);
    return 1;
}

int32_t vbmp3_stop() {
    Library& lib = Lib();
    std::unique_lock lock(lib.mutex);
    if (!lib.initialised) return 0;
    JoinWorker(lib, lock);
    lib.positionFrames = 0;
    return 1;
}

int32_t vbmp3_pause() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    ReleaseStart(lib);
    if (!lib.initialised || lib.state == kVbmp3Stopped) return 0;
    StopClock(lib);
    lib.state = kVbmp3Paused;
    lib.wake.notify_all();
    return 1;
}

int32_t vbmp3_restart() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    ReleaseStart(lib);
    if (!lib.initialised || lib.state == kVbmp3Stopped) return 0;
    lib.state = kVbmp3Playing;
    lib.wake.notify_all();
    return 1;
}

int32_t vbmp3_seek(int32_t seconds) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (!lib.initialised || !lib.decoder || lib.state == kVbmp3Stopped || seconds < 0) return 0;
    if (lib.lengthSeconds >= 0 && static_cast<double>(seconds) > lib.lengthSeconds) return 0;
    lib.pendingSeekSeconds = seconds;
    lib.clockRunning = false;
    lib.positionFrames = static_cast<uint64_t>(seconds) * kOutputRate;
    lib.wake.notify_all();
    return 1;
}

int32_t vbmp3_getState(int32_t* seconds) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    ReleaseStart(lib);
    if (seconds) {
        *seconds = static_cast<int32_t>(PositionFrames(lib, Clock::now()) / kOutputRate);
    }
    return lib.initialised ? lib.state : kVbmp3Stopped;
}
