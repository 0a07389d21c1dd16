/*
 * Maps the audio-output variable's text to an output choice; text that names no output yields
 * nothing, which the environment reader turns into the default.
 */
#include "platform/media/AudioOutput.h"

#include <cstdlib>

namespace media {

std::optional<AudioOutputChoice> ParseAudioOutput(std::string_view value) {
    if (value.empty() || value == "default") return AudioOutputChoice{};
    if (value == "null") return AudioOutputChoice{AudioOutputKind::Null, {}};
    constexpr std::string_view kWavPrefix = "wav:";
    // A bare "wav:" fails the size test, so no choice carries an empty path.
    if (value.starts_with(kWavPrefix) && value.size() > kWavPrefix.size())
        return AudioOutputChoice{AudioOutputKind::Wav, std::string(value.substr(kWavPrefix.size()))};
    return std::nullopt;
}

AudioOutputChoice AudioOutputFromEnvironment() {
    const char* value = std::getenv(kAudioOutputVariable);
    auto choice = ParseAudioOutput(value ? value : "");
    return choice ? *choice : AudioOutputChoice{};
}

}  // namespace media
