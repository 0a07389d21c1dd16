// A whole program around one playback engine, for comparing like with like against the
// media stacks' own command-line players: it creates the engine, initialises it, opens the
// file, plays it to its end (or for at most SECONDS) and exits, as `gst-launch-1.0` or
// `mpg123` do. No Qt, no windows; the output is whatever REDOZ3UDURUV_AUDIO says (the
// benchmark uses "null": real-time pacing, sound discarded).
//
// The source is built once per engine (DRIVEN_ENGINE 0 playbin, 1 decodebin, 2 libmpg123)
// into engine_driver_playbin, engine_driver_decodebin and engine_driver_mpg123, each linked with
// only what its engine uses, as each peer loads only its own stack: the GStreamer
// libraries alone cost about 9 ms of CPU at start-up, which a program around the libmpg123
// engine has no reason to pay.
// Usage: engine_driver_<engine> FILE [SECONDS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "playback/PlaybackController.h"

#if DRIVEN_ENGINE == 0
#include "playback/PlaybinEngine.h"
using DrivenEngine = PlaybinEngine;
#elif DRIVEN_ENGINE == 1
#include "playback/DecodebinEngine.h"
using DrivenEngine = DecodebinEngine;
#elif DRIVEN_ENGINE == 2
#include "playback/Mpg123Engine.h"
using DrivenEngine = Mpg123Engine;
#else
#error "DRIVEN_ENGINE must be 0, 1 or 2"
#endif

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [SECONDS]\n", argv[0]);
        return 2;
    }
    const double limit = argc > 2 ? std::atof(argv[2]) : 1e9;
    auto engine = std::make_unique<DrivenEngine>();
    if (!engine->Init() || !engine->Open(argv[1]) || !engine->PlayFrom(0)) {
        std::fprintf(stderr, "engine %d cannot play %s\n", DRIVEN_ENGINE, argv[1]);
        return 1;
    }
    // The player's playback tick asks the engine for the position, then whether the song
    // has ended; so does the driver, as often.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < limit) {
        engine->GetPositionSeconds();
        if (engine->HasEnded() == EndOfFile::Reached) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(PlaybackController::kTickPeriodMs));
    }
    engine->Close();
    engine->Free();
    return 0;
}
