// redoz3uduruv-tag info: analyses MP3 files and prints one JSON object per file and line
// holding the analysis result and every field of CMp3Info. A path that is not valid UTF-8
// is given twice: "path" for reading (U+FFFD for each such byte) and "path_bytes", its
// exact bytes in hexadecimal; "path_bytes" is absent when "path" is exact.

#include <iostream>
#include <sstream>

#include "Batch.h"
#include "TagTool.h"
#include "ToolText.h"
#include "mp3/Id3v2Convert.h"
#include "mp3/Id3v2Frames.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/TextCodec.h"

namespace {

// How much of a picture frame info reads: its MIME type, picture type and description.
constexpr size_t kPictureHeadBytes = 64 * 1024;

// Builds one single-line JSON object. Each Num or Str call appends "key":value in call order. The
// first key opens the brace, and each later key is preceded by a comma. Finish closes the object.
// Keys are written as given, so a repeated key appears twice. At least one Num or Str must come
// before Finish, or the result is a lone "}".
class JsonObject {
public:
    // Every value goes through uint64_t before it reaches the stream, so a uint8_t field such as
    // mpegVersion prints as a number, e.g. 3, and not as a character.
    JsonObject& Num(const char* key, uint64_t value) {
        Key(key);
        out_ << value;
        return *this;
    }
    // Quoting and escaping are left to tagtool::JsonString, so control characters and quotes
    // inside tag text cannot break the one-line output.
    JsonObject& Str(const char* key, const std::string& value) {
        Key(key);
        out_ << tagtool::JsonString(value);
        return *this;
    }
    std::string Finish() { return out_.str() + "}"; }

private:
    // first_ decides between opening the object and separating pairs. It is cleared after the
    // first key, so "{" is written exactly once.
    void Key(const char* key) {
        out_ << (first_ ? "{" : ",") << tagtool::JsonString(key) << ":";
        first_ = false;
    }
    std::ostringstream out_;
    bool first_ = true;
};

// Keys are written in a fixed order, so every line has the same shape whatever the file holds. The
// v2 extras and the cover keys are present even when empty, with "" or 0.
std::string InfoJson(const CMp3Info& m, AnalyzeResult result) {
    JsonObject j;
    j.Str("path", m.path);
    // "path_bytes" is added only when the path fails the UTF-8 check, so consumers can tell an
    // exact "path" from a lossy one.
    if (!text::IsValidUtf8(m.path)) j.Str("path_bytes", tagtool::HexBytes(m.path));
    // The analysis result is written as its underlying number.
    j.Num("result", uint8_t(result));
    j.Num("lengthSeconds", m.lengthSeconds).Num("fileSize", m.fileSize);
    j.Num("v2Version", m.v2Version).Num("v2TagSize", m.v2TagSize);
    j.Num("mpegVersion", m.mpegVersion).Num("bitrate", m.bitrate).Num("sampleRate", m.sampleRate);
    j.Num("channelMode", m.channelMode).Num("copyrightBit", m.copyrightBit);
    j.Num("originalBit", m.originalBit).Num("infoFrame320", m.infoFrame320);
    j.Num("v2Unsync", m.v2Unsync).Num("v2UnsupportedFlags", m.v2UnsupportedFlags);
    j.Num("v2Encoding", m.v2Encoding);
    j.Str("v1Title", m.v1Title).Str("v1Artist", m.v1Artist).Str("v1Album", m.v1Album);
    j.Str("v1Year", m.v1Year).Str("v1Comment", m.v1Comment);
    j.Num("v1Track", m.v1Track).Num("v1Genre", m.v1Genre);
    j.Str("v2Title", m.v2Title).Str("v2Artist", m.v2Artist).Str("v2Album", m.v2Album);
    j.Str("v2Year", m.v2Year).Str("v2Genre", m.v2Genre).Str("v2Comment", m.v2Comment);
    j.Str("v2Track", m.v2Track).Str("v2Composer", m.v2Composer);
    j.Str("v2OrigArtist", m.v2OrigArtist).Str("v2Copyright", m.v2Copyright);
    j.Str("v2Url", m.v2Url).Str("v2EncodedBy", m.v2EncodedBy);
    j.Num("hasV1", m.hasV1).Num("hasV2", m.hasV2);
    // Frames beyond the record's fields: album artist, disc, lyrics and the first picture.
    std::string albumArtist, disc, lyrics;
    std::optional<id3v2convert::Picture> cover;
    size_t pictures = 0;
    // The extra frames are read only for v2.3 and v2.4 tags. With no tag or a v2.2 tag,
    // albumArtist, disc and lyrics stay "", pictures stays 0 and cover stays empty.
    if (m.hasV2 && (m.v2Version == 3 || m.v2Version == 4)) {
        // m.v2Legacy is turned into the text kind that ReadFrameText needs to decode encoding-0
        // text.
        const auto legacy = static_cast<text::LegacyText>(m.v2Legacy);
        // The texts are read whole; of a picture only its head (MIME type, picture type,
        // description): the picture itself, whatever its size, is passed over.
        auto shown = [](std::string_view id) { return id != "APIC"; };
        // If ReadTagFrameHeads returns no frames, every extra field keeps its empty value and the
        // line is still written.
        if (auto frames = ReadTagFrameHeads(m.path, shown, kPictureHeadBytes)) {
            for (const auto& [id, payload, payloadSize] : *frames) {
                // The empty() checks make the first frame that decodes to non-empty text win. A
                // later duplicate TPE2, TPOS or USLT only fills a field that is still empty.
                if (id == "TPE2" && albumArtist.empty()) {
                    albumArtist = id3v2::ReadFrameText(payload, id3v2::FrameKind::Text, nullptr, legacy);
                } else if (id == "TPOS" && disc.empty()) {
                    disc = id3v2::ReadFrameText(payload, id3v2::FrameKind::Text, nullptr, legacy);
                } else if (id == "USLT" && lyrics.empty()) {
                    lyrics = id3v2::ReadFrameText(payload, id3v2::FrameKind::Comment, nullptr, legacy);
                } else if (id == "APIC") {
                    // pictures counts every APIC frame, but only the first one is parsed for MIME
                    // type, picture type and size.
                    if (!pictures++) cover = id3v2convert::FindPicture(payload);
                    // The payload holds at most kPictureHeadBytes, so the size found there is cut
                    // short. payload.size() - cover->size is taken as the head before the picture
                    // data, and that head is subtracted from the full payloadSize. Example:
                    // 100000-byte payload, 65536 read, 30-byte head: 100000 - (65536 - 65506) =
                    // 99970.
                    if (cover && pictures == 1) cover->size = size_t(payloadSize - (payload.size() - cover->size));
                }
            }
        }
    }
    j.Str("v2AlbumArtist", albumArtist).Str("v2Disc", disc).Str("v2Lyrics", lyrics);
    // Without a parsed cover, coverMime is "" and coverType and coverSize are 0. pictures can
    // still be above 0 if FindPicture failed.
    j.Num("pictures", pictures).Str("coverMime", cover ? cover->mime : "");
    j.Num("coverType", cover ? cover->type : 0).Num("coverSize", cover ? cover->size : 0);
    return j.Finish();
}

// Returns 2 for bad arguments or no operands. Returns 1 when any file did not analyse as Ok or
// operand expansion reported errors. Returns 0 otherwise. A JSON line is printed for every
// expanded file, failed ones included.
int RunInfo(const std::vector<std::string>& args) {
    TagReadLevel level = TagReadLevel::Full;
    bool presetNoGenre = false;
    text::LegacyCodepage legacy = text::LegacyCodepage::Auto;
    std::vector<std::string> files;
    tagtool::BatchOptions batch;
    batch.writing = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The shared batch options are tried first. Parse may consume further arguments and
        // advance i.
        if (batch.Parse(args, i)) continue;
        if (a == "--level") {
            // A missing value reads as "", which matches no level and ends in the usage error.
            const std::string value = i + 1 < args.size() ? args[++i] : "";
            if (value == "none") {
                level = TagReadLevel::None;
            } else if (value == "basic") {
                level = TagReadLevel::Basic;
            } else if (value == "full") {
                level = TagReadLevel::Full;
            } else {
                std::cerr << tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "--level には none、basic、full のいずれかを指定してください")) << "\n";
                return 2;
            }
        } else if (a == "--legacy") {
            const std::string value = i + 1 < args.size() ? args[++i] : "";
            if (!tagtool::ParseLegacyOption(value, legacy)) return tagtool::UsageError(tagtool::LegacyUsageText(value));
        } else if (a == "--v1genre") {
            presetNoGenre = true;
        } else if (a == "--") {
            // Everything after "--" is a file, even a name that starts with "-".
            files.insert(files.end(), args.begin() + long(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            std::cerr << tagtool::Format(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "不明なオプションです: %1")), {a}) << "\n";
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::cerr << tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "ファイルを指定してください")) << "\n";
        return 2;
    }
    std::vector<std::string> errors;
    files = tagtool::ExpandOperands(files, batch, errors);
    for (const std::string& e : errors) std::cerr << e << "\n";
    // The object is kept alive across the whole loop, so every AnalyzeFile call runs within its
    // lifetime.
    AnalysisBatch analysisBatch;  // one look at the undo journals for all the files
    bool allOk = true;
    for (const auto& path : files) {
        CMp3Info info;
        // The preset is made before AnalyzeFile, which receives info already holding kV1GenreNone.
        if (presetNoGenre) info.v1Genre = CMp3Info::kV1GenreNone;
        const AnalyzeResult result = AnalyzeFile(info, path, level, legacy);
        // allOk is cleared by any non-Ok file, but the loop still prints that file's line with
        // whatever fields the analysis filled.
        allOk = allOk && result == AnalyzeResult::Ok;
        std::cout << InfoJson(info, result) << "\n";
    }
    return allOk && errors.empty() ? 0 : 1;
}

const tagtool::Registrar kInfo(
    "info", "info [--level none|basic|full] [--v1genre] [--legacy auto|cp932|latin1|CODEPAGE] [-r] [-0] PATH...", RunInfo,
    QT_TRANSLATE_NOOP("TagTool",
    "ファイルごとに1行の JSON オブジェクトを出力します: 解析結果と読み取ったすべてのフィールド。\n"
    "--legacy は旧形式（ID3v1、エンコーディング0）のテキストの文字コードです（convert --help を参照）。"));

}  // namespace
