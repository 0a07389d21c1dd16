#pragma once
// Where the engines send decoded audio, chosen by the environment variable
// REDOZ3UDURUV_AUDIO:
//   unset, "" or "default"  the desktop's sound server or ALSA
//   "null"                  decode in real time and discard (machines without sound)
//   "wav:PATH"              decode as fast as the decoder goes and append everything
//                           played, in the order played, to one WAV file
// Every layer reads the choice when it builds an output, so a process (a test) may
// change it between files.

#include <optional>
#include <string>
#include <string_view>

namespace media {

enum class AudioOutputKind { Default, Null, Wav };

struct AudioOutputChoice {
    AudioOutputKind kind = AudioOutputKind::Default;
    std::string wavPath;  // only for Wav
};

inline constexpr const char* kAudioOutputVariable = "REDOZ3UDURUV_AUDIO";

// Returns nothing for a value that names no output (e.g. "wav:" without a path or a
// misspelt word); callers then fall back to the default output.
std::optional<AudioOutputChoice> ParseAudioOutput(std::string_view value);
AudioOutputChoice AudioOutputFromEnvironment();

// The fixed PCM format every output receives: WAV files written by different engines
// and for different songs can then be appended to one another.
inline constexpr int kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;
inline constexpr int kOutputBytesPerFrame = kOutputChannels * 2;  // signed 16-bit

}  // namespace media
