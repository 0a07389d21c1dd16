// A whole program around one playback engine, for comparing like with like against the
// media stacks' own command-line players: it creates the engine, initialises it, opens the
// file, plays it to its end (or for at most SECONDS) and exits, as `gst-launch-1.0` or
// `mpg123` do. No Qt, no windows; the output is whatever REDOZ3UDURUV_AUDIO says (the
// benchmark uses "null": real-time pacing, sound discarded).
// Usage: engine_driver ENGINE FILE [SECONDS]   ENGINE 0 MCI, 1 DirectShow, 2 VBMP3

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "playback/CreateEngine.h"
#include "playback/PlaybackController.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ENGINE FILE [SECONDS]\n", argv[0]);
        return 2;
    }
    const int which = std::atoi(argv[1]);
    const double limit = argc > 3 ? std::atof(argv[3]) : 1e9;
    auto engine = CreateEngine(static_cast<uint8_t>(which));
    if (!engine || engine->Init() != 0 || engine->Open(argv[2]) != 0 || engine->PlayFrom(0) != 0) {
        std::fprintf(stderr, "engine %d cannot play %s\n", which, argv[2]);
        return 1;
    }
    // The player's playback tick asks the engine for the position, then whether the song
    // has ended; so does the driver, as often.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < limit) {
        engine->GetPositionSeconds();
        if (engine->HasEnded() == 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(PlaybackController::kTickPeriodMs));
    }
    engine->Close();
    engine->Free();
    return 0;
}
