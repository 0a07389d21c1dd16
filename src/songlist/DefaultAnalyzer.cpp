// The analyzer the song list uses unless a test injects another: AnalyzeFile of the mp3
// module.
#include "mp3/Mp3Analyzer.h"
#include "songlist/SongList.h"

SongList::Analyzer DefaultSongAnalyzer() {
    return [](CMp3Info& record, const std::string& path, TagReadLevel level) {
        return AnalyzeFile(record, path, level, LegacyPreference());
    };
}
