// Qt first: it defines QT_TRANSLATE_NOOP, which ToolText.h only supplies where Qt is absent.
#include <QFile>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "ToolText.h"

// The tool's own built-in catalogue is not used here; the test reads the build's .qm.
extern const unsigned char kTagToolCatalogue[] = {0};
// Both are extern const so that they get external linkage; a const at namespace scope would
// otherwise be internal and invisible to the tool's code.
extern const size_t kTagToolCatalogueSize = 0;

namespace {

// One source text from the .ts file, tagged with the context whose <name> came before it.
struct Entry {
    QString context, source;
};

// Walks the start elements in document order: each <name> replaces the current context and each
// <source> is recorded under it, so a text shared by two contexts appears twice.
std::vector<Entry> CatalogueEntries() {
    QFile file(QStringLiteral(REDOZ_ENGLISH_TS));
    // EXPECT rather than ASSERT because gtest's fatal assertions need a void function; on failure
    // the reader finds nothing and the size check in the test fails.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<Entry> entries;
    QXmlStreamReader xml(&file);
    QString context;
    // readNextStartElement returns false at closing tags, so the atEnd test keeps the walk going
    // to the end of the document, and the next line skips what is not a start tag.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"name") context = xml.readElementText();
        else if (xml.name() == u"source") entries.push_back({context, xml.readElementText()});
    }
    return entries;
}

}  // namespace

// The tag tool reads the compiled catalogue without Qt: for every text of every context it
// must give what QTranslator gives (multi-line texts, shared source texts, %1, quotes).
TEST(ToolCatalogue, ReadsEveryTranslationAsQTranslatorDoes) {
    QFile qmFile(QStringLiteral(REDOZ_ENGLISH_QM));
    ASSERT_TRUE(qmFile.open(QIODevice::ReadOnly));
    const QByteArray qm = qmFile.readAll();
    QTranslator translator;
    ASSERT_TRUE(translator.load(reinterpret_cast<const uchar*>(qm.constData()), int(qm.size())));
    // A view into qm, which must outlive both this view and the translator that loaded from it.
    const std::string_view bytes(qm.constData(), size_t(qm.size()));

    const std::vector<Entry> entries = CatalogueEntries();
    ASSERT_GT(entries.size(), 100u);
    int tool = 0;
    for (const Entry& e : entries) {
        const QByteArray context = e.context.toUtf8(), source = e.source.toUtf8();
        const QString expected = translator.translate(context.constData(), source.constData());
        const auto got = tagtool::QmTranslation(bytes, context.toStdString(), source.toStdString());
        ASSERT_TRUE(got.has_value()) << context.constData() << ": " << source.constData();
        EXPECT_EQ(*got, expected.toStdString()) << context.constData() << ": " << source.constData();
        // A bool adds 0 or 1, so this counts the entries of the tool's own context.
        tool += e.context == u"TagTool";
    }
    EXPECT_GT(tool, 20);
    EXPECT_FALSE(tagtool::QmTranslation(bytes, "TagTool", "この文はありません"));
    // Forty bytes cut the catalogue short, and the reader must answer nothing rather than read
    // past the end.
    EXPECT_FALSE(tagtool::QmTranslation(bytes.substr(0, 40), "TagTool", "不明なコマンドです: %1"));
    EXPECT_FALSE(tagtool::QmTranslation("not a catalogue", "TagTool", "不明なコマンドです: %1"));
}

TEST(ToolCatalogue, LanguageFollowsTheFirstSetLocaleVariable) {
    struct Case {
        const char *all, *messages, *lang;
        bool japanese;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},       {nullptr, nullptr, "ja_JP.UTF-8", true},
        {"", "", "ja", true},                      {nullptr, "C", "ja_JP.UTF-8", false},
        {nullptr, "ja_JP.eucJP", "en_US", true},   {"en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", false},
        {"ja_JP.UTF-8", "C", "C", true},           {nullptr, nullptr, "jv_ID", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tagtool::WantsJapanese(c.all, c.messages, c.lang), c.japanese)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(ToolCatalogue, FormatFillsPlaceholdersOnce) {
    EXPECT_EQ(tagtool::Format("%1 には値が必要です", {"--title"}), "--title には値が必要です");
    EXPECT_EQ(tagtool::Format("%2/%1", {"a%2", "b"}), "b/a%2");  // an argument is not scanned again
    EXPECT_EQ(tagtool::Format("100% %3", {"x"}), "100% %3");
}
