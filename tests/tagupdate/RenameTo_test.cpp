// Renaming a file to a name as typed, and the rename pattern's empty fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../mp3/WriterTestFiles.h"
#include "tagupdate/TagUpdate.h"

namespace {

using tagupdate::RenameTo;

// The characters a Windows name cannot hold stay refused when the user brings them in;
// those the file's own name already holds may stay in the edited name.
TEST(RenameTo, NewNameIsTakenByteForByteAndOnlyNewForbiddenCharactersAreRefused) {
    struct Case {
        const char* from;  // present file name
        const char* name;  // new name, without extension
        RenameResult result;
        const char* to;    // file name afterwards
    } cases[] = {
        {"AC\\DC - Back in Black.mp3", "AC\\DC - Hells Bells", RenameResult::Ok, "AC\\DC - Hells Bells.mp3"},
        {"03 \x83\x5C\x83\x81.mp3", "03 \x83\x5C\x83\x81 (2)", RenameResult::Ok, "03 \x83\x5C\x83\x81 (2).mp3"},
        {"\x83\x7C\x83\x76.MP3", "\xEF\xBF\xBD|\xEF\xBF\xBDv", RenameResult::Ok, "\xEF\xBF\xBD|\xEF\xBF\xBDv.MP3"},
        {"first\nsecond.mp3", "first\nthird", RenameResult::Ok, "first\nthird.mp3"},
        {"AC\\DC.mp3", "AC\\\\DC", RenameResult::ForbiddenChar, "AC\\DC.mp3"},  // one more backslash
        {"plain.mp3", "a:b", RenameResult::ForbiddenChar, "plain.mp3"},
        {"a\\b.mp3", "a/b", RenameResult::ForbiddenChar, "a\\b.mp3"},
        {"plain.mp3", "", RenameResult::EmptyName, "plain.mp3"},
    };
    // The extension of the present name is kept, case included, and the new name is compared by
    // bytes. Backslash, '|' and CP932 trail bytes already in the old name may stay, but one
    // backslash more than before, or a ':' or '/' not there before, is refused.
    for (const Case& c : cases) {
        writertest::TempDir dir;
        const std::string path = dir.file(c.from);
        std::ofstream(path) << "x";
        std::string newPath;
        EXPECT_EQ(RenameTo(path, c.name, newPath), c.result) << c.name;
        // Whatever the result, a file must exist under the expected name, so a refusal leaves the
        // old file in place.
        EXPECT_TRUE(std::filesystem::exists(dir.file(c.to))) << c.name;
        if (c.result == RenameResult::Ok) {
            EXPECT_EQ(newPath, dir.file(c.to));
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
    // Never over another file.
    writertest::TempDir dir;
    std::ofstream(dir.file("a.mp3")) << "a";
    std::ofstream(dir.file("b.mp3")) << "b";
    std::string newPath;
    // An existing target makes the rename fail and leaves both files as they were.
    EXPECT_EQ(RenameTo(dir.file("a.mp3"), "b", newPath), RenameResult::Failed);
    EXPECT_EQ(writertest::ReadAll(dir.file("b.mp3")), "b");
    EXPECT_TRUE(std::filesystem::exists(dir.file("a.mp3")));
}

TEST(EmptyNameFields, NamesThePatternsEmptyFieldsInTokenOrder) {
    // Keeps only the token text of each empty field, so the tests can compare the order.
    auto tokens = [](const std::vector<tagupdate::NameToken>& fields) {
        std::vector<std::string> out;
        for (const auto& f : fields) out.push_back(f.token);
        return out;
    };
    CMp3Info none;  // a file without tags
    // Empty fields come in a fixed token order, not the pattern's: %1ti precedes %1tr although the
    // pattern names the track first.
    EXPECT_EQ(tokens(tagupdate::EmptyNameFields("%1tr3 - %1ti", none)), (std::vector<std::string>{"%1ti", "%1tr"}));
    EXPECT_EQ(tokens(tagupdate::EmptyNameFields("%2tr2 %2ar - %2en", none)),
              (std::vector<std::string>{"%2ar", "%2tr", "%2en"}));
    EXPECT_EQ(tokens(tagupdate::EmptyNameFields("plain name", none)), std::vector<std::string>{});

    CMp3Info tagged;
    tagged.v1Title = "Song";
    tagged.v1Track = 7;
    tagged.v2Artist = "X";
    tagged.v2Track = "3";
    // The v1 title and the v1Track of 7 fill both v1 tokens.
    EXPECT_EQ(tokens(tagupdate::EmptyNameFields("%1tr3 - %1ti", tagged)), std::vector<std::string>{});
    // v2Track "3" and v2Artist fill those tokens, leaving only %2al empty.
    EXPECT_EQ(tokens(tagupdate::EmptyNameFields("%2tr2 %2ar %2al", tagged)), std::vector<std::string>{"%2al"});
    const auto fields = tagupdate::EmptyNameFields("%1ar %2ye", tagged);
    ASSERT_EQ(fields.size(), 2u);
    // Each entry also tells whether it names a v1 or a v2 field, and which field.
    EXPECT_TRUE(fields[0].v1);
    EXPECT_EQ(fields[0].field, tagupdate::NameField::Artist);
    EXPECT_FALSE(fields[1].v1);
    EXPECT_EQ(fields[1].field, tagupdate::NameField::Year);
}

}  // namespace
