// The decodebin filter graph: the runtime gate, results before a file is rendered, bad
// files, and a graph that runs to completion and is repositioned.

#include "platform/media/DecodebinGraph.h"

#include <gtest/gtest.h>

#include "../playback/EngineTestMedia.h"

using namespace enginetest;
using namespace decodebin;

TEST(DecodebinGraph, NeedsTheRuntime) {
    std::shared_ptr<DecodebinGraph> graph;
    // Create fails with kNotInitialized and leaves the pointer null until InitializeRuntime has
    // run. Each test pairs InitializeRuntime with UninitializeRuntime.
    EXPECT_EQ(DecodebinGraph::Create(&graph), kNotInitialized);
    EXPECT_EQ(graph, nullptr);
    ASSERT_EQ(InitializeRuntime(), kOk);
    EXPECT_EQ(DecodebinGraph::Create(&graph), kOk);
    EXPECT_NE(graph, nullptr);
    UninitializeRuntime();
}

TEST(DecodebinGraph, EmptyGraphAndBadFiles) {
    UseNullOutput();
    ASSERT_EQ(InitializeRuntime(), kOk);
    std::shared_ptr<DecodebinGraph> graph;
    ASSERT_EQ(DecodebinGraph::Create(&graph), kOk);
    double seconds = 0;
    int32_t code = 0;
    // Before a file is rendered, Stop is accepted, but running, pausing, position and completion
    // all report kWrongState.
    EXPECT_EQ(graph->Stop(), kOk);
    EXPECT_EQ(graph->Run(), kWrongState);
    EXPECT_EQ(graph->Pause(), kWrongState);
    EXPECT_EQ(graph->GetCurrentPosition(&seconds), kWrongState);
    EXPECT_EQ(graph->PutCurrentPosition(1.0), kWrongState);
    EXPECT_EQ(graph->WaitForCompletion(0, &code), kWrongState);

    struct Case {
        const char* file;
        HResult result;
    };
    // A missing file gives kNotFound, while unreadable content, including an empty file, gives
    // kCannotRender. Each case uses a fresh graph, because a graph accepts only one file.
    for (const Case& c : {Case{"no such.mp3", kNotFound}, Case{"text.mp3", kCannotRender},
                          Case{"noise.mp3", kCannotRender}, Case{"empty.mp3", kCannotRender}}) {
        std::shared_ptr<DecodebinGraph> bad;
        ASSERT_EQ(DecodebinGraph::Create(&bad), kOk);
        EXPECT_EQ(bad->RenderFile(Media(c.file)), c.result) << c.file;
    }
    UninitializeRuntime();
}

TEST(DecodebinGraph, RunsToCompletionAndIsRepositioned) {
    const std::string wavPath = UseWavOutput("filter-graph");
    ASSERT_EQ(InitializeRuntime(), kOk);
    std::shared_ptr<DecodebinGraph> graph;
    ASSERT_EQ(DecodebinGraph::Create(&graph), kOk);
    std::shared_ptr<MediaControl> control;
    std::shared_ptr<MediaPosition> position;
    std::shared_ptr<MediaEvent> event;
    ASSERT_EQ(graph->QueryMediaControl(&control), kOk);
    ASSERT_EQ(graph->QueryMediaPosition(&position), kOk);
    ASSERT_EQ(graph->QueryMediaEvent(&event), kOk);
    graph.reset();  // the interfaces keep the graph alive

    // Rendering goes through the control interface even though the graph pointer itself has been
    // released.
    ASSERT_EQ(control->RenderFile(Media(kOddName)), kOk);
    EXPECT_EQ(control->RenderFile(Media("tone3.mp3")), kWrongState) << "one file per graph";
    double seconds = -1;
    ASSERT_EQ(position->GetDuration(&seconds), kOk);
    EXPECT_NEAR(seconds, 3.0, 0.06);
    int32_t code = 0;
    EXPECT_EQ(event->WaitForCompletion(0, &code), kWrongState) << "not running yet";

    // Positioning before Run makes playback start at second 2, so the first run writes about one
    // second to the WAV file.
    ASSERT_EQ(position->PutCurrentPosition(2.0), kOk);
    ASSERT_EQ(control->Run(), kOk);
    ASSERT_EQ(event->WaitForCompletion(30000, &code), kOk);
    EXPECT_EQ(code, kEventComplete);
    // A zero timeout returns at once. The completion stays reported until Stop and a new position
    // clear it, as the next block shows.
    EXPECT_EQ(event->WaitForCompletion(0, &code), kOk) << "completion is kept until the graph moves";
    ASSERT_EQ(position->GetCurrentPosition(&seconds), kOk);
    // At completion the position stands at the end of the three-second file.
    EXPECT_NEAR(seconds, 3.0, 0.06);

    ASSERT_EQ(control->Stop(), kOk);
    ASSERT_EQ(position->PutCurrentPosition(2.5), kOk);
    // After Stop and a new position the completion is cleared, and the stopped graph again gives
    // kWrongState.
    EXPECT_EQ(event->WaitForCompletion(0, &code), kWrongState) << "repositioned, stopped";
    ASSERT_EQ(control->Run(), kOk);
    ASSERT_EQ(event->WaitForCompletion(30000, &code), kOk);
    EXPECT_EQ(code, kEventComplete);
    control.reset();
    position.reset();
    event.reset();
    UninitializeRuntime();

    const Wav wav = ReadWav(wavPath);
    EXPECT_NEAR(wav.Seconds(), 1.0 + 0.5, 0.08) << "second 2 to the end, then 2.5 to the end";
    fs::remove(wavPath);
}

// The position is asked of the output's own sink; whatever the output, a repositioned
// graph stands where it was put, and with the real-time output it moves while it runs.
TEST(DecodebinGraph, PositionOfEachOutput) {
    const std::string wavPath = UseWavOutput("filter-graph-position");
    // The audio setting in force after UseWavOutput is kept, so the loop can try it between the
    // null and default outputs.
    const std::string wav = getenv("REDOZ3UDURUV_AUDIO");
    ASSERT_EQ(InitializeRuntime(), kOk);
    for (const std::string& value : {std::string("null"), wav, std::string("default")}) {
        setenv("REDOZ3UDURUV_AUDIO", value.c_str(), 1);
        std::shared_ptr<DecodebinGraph> graph;
        ASSERT_EQ(DecodebinGraph::Create(&graph), kOk);
        ASSERT_EQ(graph->RenderFile(Media("tone3.mp3")), kOk) << value;
        double seconds = -1;
        ASSERT_EQ(graph->GetCurrentPosition(&seconds), kOk) << value;
        // A freshly rendered graph reports position 0 within 30 ms, and after PutCurrentPosition
        // it reports the new value without running.
        EXPECT_NEAR(seconds, 0.0, 0.03) << value;
        ASSERT_EQ(graph->PutCurrentPosition(1.5), kOk) << value;
        ASSERT_EQ(graph->GetCurrentPosition(&seconds), kOk) << value;
        EXPECT_NEAR(seconds, 1.5, 0.03) << value;
        // Only the null output is run; the other passes end after the positioning checks.
        if (value != "null") continue;
        ASSERT_EQ(graph->Run(), kOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_EQ(graph->Pause(), kOk);
        ASSERT_EQ(graph->GetCurrentPosition(&seconds), kOk);
        // Starting from 1.5 s and running for about 0.4 s, the position must pass 1.7 s and stay
        // below the 3 s end, which leaves room for a late start.
        EXPECT_GT(seconds, 1.7) << "it played for 0.4 s";
        EXPECT_LT(seconds, 3.0);
    }
    // The loop left the audio variable at default, so the null output is restored before the
    // runtime is torn down.
    UseNullOutput();
    UninitializeRuntime();
    fs::remove(wavPath);
}
