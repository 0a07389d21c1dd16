/*
 * Gives each tag-editor test its own temporary folder, with a data folder holding copies of
 * genre.txt and artist.txt from the test data and a music folder for MP3 copies, plus a SongList
 * and a PlaybackController driven by a ScriptedEngine. Tests call AddSong to copy a fixture and
 * add it to the list, Open to build and initialize a CtagDlg on a list index, and Read to analyze
 * a file afterwards. The list, player and dialog all report to the one RecordingMessageSink, which
 * Texts turns into plain strings.
 */
#pragma once
// A song list of real MP3 copies in a temporary folder, a player with a scripted engine,
// and the data folder (genre.txt, artist.txt) for tag-editor tests.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/CtagDlg.h"
#include "mp3/Mp3Analyzer.h"
#include "platform/Settings.h"
#include "playback/PlaybackController.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"

// Every call succeeds; position comes from positionMs, the end is never reached, and each PlayFrom
// start is recorded in playedFrom.
class ScriptedEngine : public PlaybackEngine {
public:
    uint64_t positionMs = 0;
    bool paused = false;
    bool open = false;
    std::vector<uint64_t> playedFrom;
    bool Init() override { return true; }
    // Whole seconds, rounded down: 2999 ms gives 2.
    std::optional<int32_t> GetPositionSeconds() override { return static_cast<int32_t>(positionMs / 1000); }
    EndOfFile HasEnded() override { return EndOfFile::NotReached; }
    bool Open(const std::string&) override { open = true; return true; }
    void Close() override { open = false; }
    bool PlayFrom(uint64_t ms) override { positionMs = ms; paused = false; playedFrom.push_back(ms); return true; }
    bool Stop() override { return true; }
    bool Pause() override { paused = true; return true; }
    bool Resume() override { paused = false; return true; }
};

class TagEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("tagdlg-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "music");
        CopyData("genre.txt", "genre.txt");
        CopyData("artist.txt", "artist.txt");
        auto owned = std::make_unique<ScriptedEngine>();
        // The raw pointer is kept so tests can inspect the engine after the player takes ownership
        // of it.
        engine = owned.get();
        player.SetEngine(std::move(owned));
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void CopyData(const char* from, const char* to) {
        std::filesystem::copy_file(std::filesystem::path(REDOZ_TESTDATA_DIR) / "dialogs" / from, root / "data" / to,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Copies a fixture of tests/data/mp3 into the music folder and adds it to the list.
    std::string AddSong(const char* fixture, const std::string& name) {
        const auto target = root / "music" / name;
        std::filesystem::copy_file(std::filesystem::path(REDOZ_TESTDATA_DIR) / "mp3" / fixture, target,
                                   std::filesystem::copy_options::overwrite_existing);
        std::string failures;
        // Failures reported by AddPath are not checked here.
        list.AddPath(target.string(), failures);
        return target.string();
    }
    std::unique_ptr<CtagDlg> Open(int index, bool continuous = false, int page = 0) {
        // The context is built from the fixture's settings, list, player and sink, so the dialog
        // must not outlive the fixture.
        auto dlg = std::make_unique<CtagDlg>(TagEditorContext{settings, list, player, messages, (root / "data").string()},
                                             index, continuous, page);
        dlg->Initialize();
        return dlg;
    }
    CMp3Info Read(const std::string& path) {
        CMp3Info info;
        EXPECT_EQ(AnalyzeFile(info, path, TagReadLevel::Full), AnalyzeResult::Ok);
        return info;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& m : messages.messages) t.push_back(m.text);
        return t;
    }

    std::filesystem::path root;
    Settings settings;
    RecordingMessageSink messages;
    // Declared after messages, and player after list and currentInfo, because members are built in
    // declaration order and these are built from them.
    SongList list{messages};
    CMp3Info currentInfo;
    PlaybackController player{list, currentInfo, messages};
    ScriptedEngine* engine = nullptr;
};
