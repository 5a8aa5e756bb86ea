// Live spelling in the real program on a real X server (Xvfb): a document
// with English and Thaana misspellings, "Spell" pressed: red under those
// words only. A suggestion picked from the right-click menu, the Thaana
// word corrected in the Spell Check pane, saved: the file holds the
// corrected text and no trace of the underlines.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/XSession.h"

#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "services/spell/TNHunspell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

using namespace mirevo;
using namespace mirevo::test;

namespace {

constexpr int ScreenW = 1400, ScreenH = 900;
const QString Dhivehi = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");  // ދިވެހި
const QString Language = QStringLiteral(u"\u0784\u07A6\u0790\u07B0");             // ބަސް
// ދިވެހި with its first letter doubled.
const QString Doubled = QStringLiteral(u"\u078B") + Dhivehi;

bool red(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }

// Runs of red pixels in an area, split at gaps of more than 8 columns.
QList<QRect> redRuns(const QImage &img, const QRect &wanted)
{
    const QRect area = wanted & img.rect();
    QList<QRect> out;
    int start = -1, blank = 0;
    QRect run;
    for (int x = area.left(); x <= area.right() + 9; ++x) {
        QRect col;
        for (int y = area.top(); x <= area.right() && y <= area.bottom(); ++y)
            if (red(img.pixel(x, y)))
                col |= QRect(x, y, 1, 1);
        if (!col.isNull()) {
            if (start < 0)
                start = x, run = QRect();
            run |= col;
            blank = 0;
        } else if (start >= 0 && ++blank > 8) {
            out << run;
            start = -1;
        }
    }
    return out;
}

// The pane's captions pass with a little less likeness than the default.
const WordSearch Captions{.threshold = 0.65};

} // namespace

TEST(LiveSpellingEndToEnd, MarkedWordsCorrectedFromTheMenuAndThePaneAndSaved)
{
    for (const char *tool : {"Xvfb", "xdotool", "xmodmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    const QString english = shareDir() + QStringLiteral("dictionaries/en_US.oxt");
    if (!QFileInfo::exists(english) || !QFileInfo::exists(shareDir() + QStringLiteral("dictionaries/dv_MV.oxt")))
        GTEST_SKIP() << "the shipped dictionaries were not built";
    // What the menu offers on top: the last suggestion.
    TNHunspell en;
    ASSERT_TRUE(en.LoadDictionary(english));
    QStringList suggestions;
    en.Suggest(QStringLiteral("wrold"), suggestions);
    ASSERT_FALSE(suggestions.isEmpty());

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    const QString doc = home + QStringLiteral("/Spell.QWDoc");
    {
        DocumentWriteData data;
        data.content = TemplateDocumentContent(
            false, QStringLiteral("Spell"),
            QStringLiteral("<p dir=ltr>The wrold is round %1 %2 %3</p>").arg(Dhivehi, Doubled, Language));
        WriteDocumentDatabase(doc, data);
    }
    const QString openLog = scratch.file(QStringLiteral("opened.log"));

    XSession x(scratch.path() + QStringLiteral("/fb"), ScreenW, ScreenH);
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    ASSERT_TRUE(x.mapKeys(Dhivehi)) << "no spare keys for the Thaana letters";
    const QProcessEnvironment env = x.programEnvironment(home, openLog);
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };
    const QString started = x.startMirevo(env, home, {doc}, [&] { return readFile(openLog).count('\n') == 1; });
    ASSERT_TRUE(started.isEmpty()) << started.toStdString() << "\n" << programOutput();

    auto click = [&](const QPoint &p, int button = 1) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QString::number(button)}).isNull();
    };
    auto keys = [&](const QStringList &ks) {
        return !x.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")} + ks)
                    .isNull();
    };
    auto failureShot = [&](const QImage &img, const char *name) {
        const QString shot = QDir::tempPath() + QStringLiteral("/live-spelling-%1.png").arg(QString::fromLatin1(name));
        img.save(shot);
        return shot.toStdString();
    };
    const QFont uiFont = QApplication::font();

    // "Spell" on the compose toolbar, found by its caption.
    const QImage start = x.settledScreenshot();
    const QRect spellButton = findWord(start, QRect(0, 35, ScreenW * 2 / 3, 30), QStringLiteral("Spell"), uiFont, nullptr, Captions);
    ASSERT_FALSE(spellButton.isNull()) << "no Spell button: " << failureShot(start, "start");
    ASSERT_TRUE(click(spellButton.center()));

    // Red under the English and the Thaana misspelling only.
    const QRect text(50, spellButton.bottom() + 16, ScreenW * 3 / 5, 200);
    QImage marked;
    QList<QRect> runs;
    pollUntil(30000, [&] {
        marked = x.settledScreenshot();
        runs = redRuns(marked, text);
        return runs.size() == 2;
    });
    ASSERT_EQ(runs.size(), 2) << failureShot(marked, "marked");
    // What is drawn above each run is the misspelt word.
    auto above = [&](const QRect &run) {
        return inkBox(marked, QRect(run.left(), run.top() - 22, run.width(), 21));
    };
    auto looksLike = [&](const QRect &ink, const QString &word, const QStringList &families) {
        double best = 0;
        for (const QString &f : families)
            best = std::max(best, likeness(inkMask(marked, ink), word, QFont(f)));
        return best;
    };
    const QStringList latin = {QStringLiteral("Noto Sans"), QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Sans")};
    EXPECT_GE(looksLike(above(runs[0]), QStringLiteral("wrold"), latin), 0.6) << failureShot(marked, "marked");
    EXPECT_GE(looksLike(above(runs[1]), Doubled, {QStringLiteral("Mirevo Thaana")}), 0.6)
        << failureShot(marked, "marked");
    const QRect wrold = above(runs[0]);

    // The menu's top item is the last suggestion.
    ASSERT_TRUE(click(wrold.center(), 3));
    x.settledScreenshot();
    ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    QImage fixed;
    pollUntil(30000, [&] {
        fixed = x.settledScreenshot();
        return redRuns(fixed, text).size() == 1;
    });
    ASSERT_EQ(redRuns(fixed, text).size(), 1) << failureShot(fixed, "menu");

    // The Spell Check pane shows the Thaana word; the right one typed in
    // "Replace With:" and changed.
    const QRect side(ScreenW * 6 / 10, 40, ScreenW * 4 / 10 - 1, 500);
    const QRect header = findWord(fixed, side, QStringLiteral("Spell Check"), uiFont, nullptr, Captions);
    ASSERT_FALSE(header.isNull()) << "no Spell Check item: " << failureShot(fixed, "side");
    ASSERT_TRUE(click(header.center()));
    const QImage pane = x.settledScreenshot();
    const QRect paneArea(ScreenW / 2, header.bottom(), ScreenW / 2 - 1, 600);
    const QRect replaceLabel = findWord(pane, paneArea, QStringLiteral("Replace With:"), uiFont, nullptr, Captions);
    const QRect change = findWord(pane, paneArea, QStringLiteral("Change"), uiFont, nullptr, Captions);
    ASSERT_FALSE(replaceLabel.isNull() || change.isNull()) << failureShot(pane, "pane");
    ASSERT_TRUE(click(QPoint(replaceLabel.left() + 20, replaceLabel.bottom() + 16)));
    ASSERT_FALSE(x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), Dhivehi}).isNull());
    ASSERT_TRUE(click(change.center()));
    x.settledScreenshot();

    // Saved: the corrections are in the file, the underlines are not.
    ASSERT_TRUE(click(QPoint(text.left() + 300, text.top() + 120)));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+s")}));
    const QString expected =
        QStringLiteral("The %1 is round %2 %2 %3").arg(suggestions.last(), Dhivehi, Language);
    pollUntil(60000, [&] { return composeParagraph(doc) == expected; });
    EXPECT_EQ(composeParagraph(doc), expected) << programOutput() << failureShot(x.settledScreenshot(), "saved");
}
