// The analyzer the song list uses unless a test injects another: AnalyzeFile of the mp3
// module.
#include "songlist/SongList.h"

#if __has_include("mp3/Mp3Analyzer.h")
#include "mp3/Mp3Analyzer.h"

SongList::Analyzer DefaultSongAnalyzer() {
    return [](CMp3Info& record, const std::string& path, TagReadLevel level) {
        return AnalyzeFile(record, path, level);
    };
}
#else
// Until the mp3 module provides AnalyzeFile no file can be analysed.
SongList::Analyzer DefaultSongAnalyzer() {
    return [](CMp3Info&, const std::string&, TagReadLevel) { return AnalyzeResult::OpenFailed; };
}
#endif
