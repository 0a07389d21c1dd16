/*
 * Interprets media-control command strings against a process-wide table of named devices, each a
 * GStreamer playbin driven through media::PipelineDriver. MciSendString splits a command into
 * words, then holds g_mutex for the whole dispatch, so the table and every device are used by one
 * caller at a time. Dispatch sends "open" to Open, which builds, prerolls and registers a device
 * under its alias, and finds the device of most other verbs by their second word. Device::Poll
 * folds end-of-stream and errors into the reported mode before status, pause, resume and stop read
 * it.
 */
#include "platform/media/MciCommand.h"

#include <sys/stat.h>

#include <charconv>
#include <map>
#include <memory>
#include <mutex>

#include "platform/media/GstSupport.h"

namespace mci {
namespace {

enum class Mode { Stopped, Playing, Paused };

const char* ModeText(Mode mode) {
    switch (mode) {
    case Mode::Playing: return "playing";
    case Mode::Paused: return "paused";
    case Mode::Stopped: break;
    }
    return "stopped";
}

// Only audio: a file with pictures or video still plays its sound, and a file with no
// audio stream at all fails to open.
constexpr guint kPlayFlagAudio = 0x2;

// One open file. The mode is what callers are told: the pipeline itself stands paused both when
// the device is paused and when it is stopped.
struct Device {
    std::unique_ptr<media::PipelineDriver> driver;
    Mode mode = Mode::Stopped;
    uint64_t lastPositionMs = 0;

    // Folds a finished or failed stream into the mode, as the device reports it.
    void Poll() {
        // Only a playing device can reach its end; the position is then pinned to the length, so
        // "status … position" after the end reads the full length.
        if (mode == Mode::Playing && (driver->Ended() || driver->Failed())) {
            mode = Mode::Stopped;
            uint64_t durationMs = 0;
            if (driver->QueryDurationMs(durationMs)) lastPositionMs = durationMs;
        }
    }
    uint64_t PositionMs() {
        uint64_t positionMs = 0;
        // Once the stream has ended the pipeline is not asked, so the length stored by Poll
        // stands; a failed query also returns the last value rather than 0.
        if (!driver->Ended() && driver->QueryPositionMs(positionMs)) lastPositionMs = positionMs;
        return lastPositionMs;
    }
};

// Guards g_devices and every Device in it; MciSendString takes it around each dispatch.
std::mutex g_mutex;
// Aliases are matched exactly, case included, unlike keywords; std::less<> lets find take other
// string types.
std::map<std::string, std::unique_ptr<Device>, std::less<>> g_devices;

// Only word is folded to lower case, so the keyword must already be lowercase: ("PLAY", "play") is
// true, ("play", "PLAY") false.
bool Lower(std::string_view word, std::string_view lowerKeyword) {
    if (word.size() != lowerKeyword.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerKeyword[i]) return false;
    }
    return true;
}

// Without returnText the answer is dropped and the call succeeds. The capacity counts a
// terminating zero: "playing" (7 bytes) fits 8 but overflows 7, leaving returnText empty; 0 always
// overflows.
uint32_t Answer(std::string_view text, std::string* returnText, size_t returnCapacity) {
    if (!returnText) return kOk;
    if (returnCapacity == 0 || text.size() > returnCapacity - 1) {
        returnText->clear();
        return kParameterOverflow;
    }
    returnText->assign(text);
    return kOk;
}

// The whole word must be decimal digits: "1500" parses, while "1500ms", "-5", "+5", "" and values
// beyond uint64_t fail.
bool ParseMs(std::string_view text, uint64_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

uint32_t Open(const std::vector<std::string>& words) {
    // open PATH [type TYPE] alias NAME
    if (words.size() < 2) return kMissingParameter;
    const std::string& path = words[1];
    std::string alias;
    // Options follow the path in any order; a later alias replaces an earlier one, the type is
    // only checked against three names, and "shareable" is accepted and ignored.
    for (size_t i = 2; i < words.size(); ++i) {
        if (Lower(words[i], "type") && i + 1 < words.size()) {
            const std::string& type = words[++i];
            if (!Lower(type, "mpegvideo") && !Lower(type, "mpegaudio") && !Lower(type, "waveaudio"))
                return kUnsupportedDeviceType;
        } else if (Lower(words[i], "alias") && i + 1 < words.size()) {
            alias = words[++i];
        } else if (Lower(words[i], "shareable")) {
        } else if (Lower(words[i], "type") || Lower(words[i], "alias")) {
            return kMissingParameter;
        } else {
            return kUnrecognizedKeyword;
        }
    }
    // Without an alias the path, exactly as typed, names the device.
    if (alias.empty()) alias = path;
    // "all" in any case is refused because "close all" means every device.
    if (g_devices.contains(alias) || Lower(alias, "all")) return kAliasInUse;

    struct stat info{};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kFileNotFound;
    const std::string uri = media::FileUriForPath(path);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* output = media::MakeAudioOutputBin();
    if (uri.empty() || !playbin || !output) {
        // The new elements are floating; ref_sink takes ownership so the unref frees them.
        if (playbin) gst_object_unref(gst_object_ref_sink(playbin));
        if (output) gst_object_unref(gst_object_ref_sink(output));
        return kCannotLoadDriver;
    }
    g_object_set(playbin, "uri", uri.c_str(), "audio-sink", output, "flags", kPlayFlagAudio, nullptr);
    // A file behind a large tag is given from the tag's end (see kLargeTagBytes).
    if (const uint64_t audioStart = media::AudioAfterLargeTag(path)) {
        struct Served {
            std::string path;
            uint64_t start;
        };
        // This URI makes playbin create an appsrc, which source-setup fills from the tag's end.
        // The Served copy belongs to the handler and is deleted by its destroy notify.
        g_object_set(playbin, "uri", "appsrc://", nullptr);
        g_signal_connect_data(
            playbin, "source-setup",
            G_CALLBACK(+[](GstElement*, GstElement* source, gpointer data) {
                const auto* served = static_cast<const Served*>(data);
                media::ServeFileFrom(source, served->path, served->start);
            }),
            new Served{path, audioStart}, [](gpointer data, GClosure*) { delete static_cast<Served*>(data); },
            GConnectFlags(0));
    }
    auto device = std::make_unique<Device>();
    device->driver = std::make_unique<media::PipelineDriver>(playbin);
    gint audioStreams = 0;
    // On failure the unique_ptr destroys the driver with its pipeline, and nothing is registered.
    if (!device->driver->Preroll()) return kCannotPlayFile;
    g_object_get(playbin, "n-audio", &audioStreams, nullptr);
    if (audioStreams <= 0) return kCannotPlayFile;
    // The position is asked of the one sink that plays rather than of the whole playbin,
    // which would ask every sink in it and combine their answers.
    if (GstElement* sink = media::OnlySinkOf(output)) {
        device->driver->AskPositionOf(sink);
        gst_object_unref(sink);
    }
    g_devices.emplace(alias, std::move(device));
    return kOk;
}

// "from" may repeat, and the last value wins. Without it, play continues from the current
// position, including after stop.
uint32_t Play(Device& device, const std::vector<std::string>& words) {
    std::optional<uint64_t> fromMs;
    for (size_t i = 2; i < words.size(); ++i) {
        if (Lower(words[i], "from")) {
            if (i + 1 >= words.size()) return kMissingParameter;
            uint64_t value = 0;
            if (!ParseMs(words[++i], value)) return kOutOfRange;
            fromMs = value;
        } else {
            return kUnrecognizedKeyword;
        }
    }
    if (fromMs) {
        uint64_t durationMs = 0;
        // With a known length of 200000, "from 200001" gives kOutOfRange while "from 200000"
        // seeks; an unknown length lets the seek be tried.
        if (device.driver->QueryDurationMs(durationMs) && *fromMs > durationMs) return kOutOfRange;
        if (!device.driver->SeekMs(*fromMs)) return kStreamFailure;
        // Status reports the target until the pipeline can tell its position.
        device.lastPositionMs = *fromMs;
    }
    if (!device.driver->Play()) return kStreamFailure;
    device.mode = Mode::Playing;
    return kOk;
}

uint32_t Status(Device& device, const std::vector<std::string>& words, std::string* returnText,
                size_t returnCapacity) {
    if (words.size() < 3) return kMissingParameter;
    // Polled first, so a file that has played to its end reads as "stopped".
    device.Poll();
    const std::string& item = words[2];
    // Each item needs its exact word count; "status x mode extra" falls through to
    // kUnrecognizedKeyword.
    if (Lower(item, "mode") && words.size() == 3) return Answer(ModeText(device.mode), returnText, returnCapacity);
    if (Lower(item, "position") && words.size() == 3)
        return Answer(std::to_string(device.PositionMs()), returnText, returnCapacity);
    if (Lower(item, "length") && words.size() == 3) {
        uint64_t durationMs = 0;
        if (!device.driver->QueryDurationMs(durationMs)) return kStreamFailure;
        return Answer(std::to_string(durationMs), returnText, returnCapacity);
    }
    if (Lower(item, "time") && words.size() == 4 && Lower(words[3], "format"))
        return Answer("milliseconds", returnText, returnCapacity);
    return kUnrecognizedKeyword;
}

uint32_t Set(const std::vector<std::string>& words) {
    // set NAME time format milliseconds|ms — the only time format a device has.
    if (words.size() < 3) return kMissingParameter;
    if (!Lower(words[2], "time")) return kUnrecognizedKeyword;
    // "set x time" gives kMissingParameter, "set x speed" kUnrecognizedKeyword, and "set x time
    // format frames" kBadTimeFormat.
    if (words.size() < 5 || !Lower(words[3], "format")) return kMissingParameter;
    if (words.size() > 5) return kUnrecognizedKeyword;
    return Lower(words[4], "milliseconds") || Lower(words[4], "ms") ? kOk : kBadTimeFormat;
}

uint32_t Dispatch(const std::vector<std::string>& words, std::string* returnText, size_t returnCapacity) {
    if (words.empty()) return kUnrecognizedCommand;
    // Checked before any verb, so a missing GStreamer element fails every command with
    // kCannotLoadDriver.
    if (!media::GstStackReady()) return kCannotLoadDriver;
    const std::string& verb = words[0];
    if (Lower(verb, "open")) return Open(words);

    // Verbs are checked before the device lookup, so an unknown verb gives kUnrecognizedCommand
    // rather than kInvalidDeviceName.
    const bool known = Lower(verb, "close") || Lower(verb, "play") || Lower(verb, "pause") ||
                       Lower(verb, "resume") || Lower(verb, "stop") || Lower(verb, "status") || Lower(verb, "set");
    if (!known) return kUnrecognizedCommand;
    if (words.size() < 2) return kMissingParameter;
    // "close all" with more words falls through to a lookup of "all", which open never registers,
    // giving kInvalidDeviceName.
    if (Lower(verb, "close") && Lower(words[1], "all") && words.size() == 2) {
        // Clearing destroys every device and its pipeline.
        g_devices.clear();
        return kOk;
    }
    auto found = g_devices.find(words[1]);
    if (found == g_devices.end()) return kInvalidDeviceName;
    Device& device = *found->second;

    if (Lower(verb, "close")) {
        if (words.size() != 2) return kUnrecognizedKeyword;
        g_devices.erase(found);
        return kOk;
    }
    if (Lower(verb, "play")) return Play(device, words);
    if (Lower(verb, "status")) return Status(device, words, returnText, returnCapacity);
    if (Lower(verb, "set")) return Set(words);
    if (words.size() != 2) return kUnrecognizedKeyword;
    device.Poll();
    if (Lower(verb, "pause")) {
        // Pausing a device that is not playing succeeds without change, and so does resuming one
        // that is not paused.
        if (device.mode != Mode::Playing) return kOk;
        if (!device.driver->Pause()) return kStreamFailure;
        device.mode = Mode::Paused;
        return kOk;
    }
    if (Lower(verb, "resume")) {
        if (device.mode != Mode::Paused) return kOk;
        if (!device.driver->Play()) return kStreamFailure;
        device.mode = Mode::Playing;
        return kOk;
    }
    // stop: playback halts where it is; "play … from" starts it again anywhere.
    device.PositionMs();
    if (!device.driver->Pause()) return kStreamFailure;
    device.mode = Mode::Stopped;
    return kOk;
}

}  // namespace

// Words are separated by space, tab, CR or LF. For example, open "C:\x y.mp3" alias s gives open,
// C:\x y.mp3, alias, s; "" gives an empty word.
std::optional<std::vector<std::string>> SplitCommand(std::string_view command) {
    std::vector<std::string> words;
    size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < command.size()) {
        while (i < command.size() && isSpace(command[i])) ++i;
        if (i >= command.size()) break;
        std::string word;
        if (command[i] == '"') {
            ++i;
            bool closed = false;
            while (i < command.size()) {
                const char c = command[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (c == '\\' && i + 1 < command.size() && (command[i + 1] == '"' || command[i + 1] == '\\')) {
                    word += command[i + 1];
                    i += 2;
                    continue;
                }
                word += c;
                ++i;
            }
            if (!closed) return std::nullopt;
            // A closing quote must end its word: "a"b is refused, as is a quote inside a bare
            // word.
            if (i < command.size() && !isSpace(command[i])) return std::nullopt;
        } else {
            while (i < command.size() && !isSpace(command[i])) {
                if (command[i] == '"') return std::nullopt;
                word += command[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Every quote and backslash is escaped, so SplitCommand returns the path unchanged: a\"b becomes
// "a\\\"b".
std::string QuoteForCommand(std::string_view path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

uint32_t MciSendString(std::string_view command, std::string* returnText, size_t returnCapacity) {
    // Cleared first, so a failed command leaves it empty.
    if (returnText) returnText->clear();
    // Splitting happens outside the lock; a quoting error returns without touching any device.
    auto words = SplitCommand(command);
    if (!words) return kUnbalancedQuotes;
    std::lock_guard lock(g_mutex);
    return Dispatch(*words, returnText, returnCapacity);
}

}  // namespace mci
