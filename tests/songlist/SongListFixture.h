#pragma once
// A temporary folder, a recorded message sink and a song list whose analyzer reads a tiny
// stand-in format instead of MP3: a file whose content starts with "ok:<seconds>" analyses
// as a song of that length (its ID3v2 title is the text after a second ':', if any);
// anything else is not MPEG.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "songlist/MessageSink.h"
#include "NoticeTesting.h"
#include "songlist/SongList.h"

namespace fs = std::filesystem;

inline AnalyzeResult FakeAnalyze(CMp3Info& record, const std::string& path, TagReadLevel) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return AnalyzeResult::OpenFailed;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.rfind("ok:", 0) != 0) return AnalyzeResult::NotMpeg;
    record.lengthSeconds = static_cast<uint32_t>(std::atoi(content.c_str() + 3));
    size_t title = content.find(':', 3);
    if (title != std::string::npos) record.v2Title = content.substr(title + 1);
    record.fileSize = content.size();
    return AnalyzeResult::Ok;
}

// Records what a load asked of the host.
struct RecordingHost : SongListHost {
    int replaced = 0;
    int appendStarts = 0;
    int refreshes = 0;
    std::vector<int> afterAdds;
    void ReplaceList(SongList& list) override {
        ++replaced;
        list.Clear();
    }
    void AppendStarting() override { ++appendStarts; }
    void AfterAdd(int mode) override { afterAdds.push_back(mode); }
    void RefreshWindows() override { ++refreshes; }
};

class SongListTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "songlist-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        list.SetAnalyzer(FakeAnalyze);
        list.SetHost(&host);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    // Writes `content` to dir/relative (folders created) and returns the full path.
    std::string Write(const std::string& relative, const std::string& content) {
        fs::path p = fs::path(dir) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    std::string Song(const std::string& relative, int seconds = 60) {
        return Write(relative, "ok:" + std::to_string(seconds));
    }
    std::string P(const std::string& relative) const { return (fs::path(dir) / relative).string(); }

    std::vector<Notice> Notices() const { return sink.Notices(); }

    std::string dir;
    RecordingMessageSink sink;
    RecordingHost host;
    SongList list{sink};
    std::string failures;
};
