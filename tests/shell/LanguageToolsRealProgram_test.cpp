// The language tools in the real program on a real X server (Xvfb), driven
// by xdotool: Tools, Transliterate and Latin typed into the box gives
// Thaana in the document; Translate sends a sentence to a stub service on
// 127.0.0.1 and inserts its answer; the Language and Settings pane switches
// to the program's Dhivehi phonetic layout, under which keys typed into the
// document are Thaana; Reset writes the settings' composer defaults.

#include "shell/InkMatch.h"
#include "shell/LocalHttpService.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocumentFileReader.h"
#include "services/SqliteDb.h"
#include "services/thaana/ThaanaText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QUrlQuery>


using namespace mirevo;
using namespace mirevo::test;

namespace {

// The translation service: answers "[<to>] <text>".
HttpReply translation(const HttpRequest &r)
{
    const QUrlQuery q(QUrl::fromEncoded(r.target).query());
    const QString text = q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    const QString to = q.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded).section(u'|', 1);
    return {"application/json",
            QStringLiteral(R"({"responseData": {"translatedText": "[%1] %2"}, "responseStatus": 200})").arg(to, text).toUtf8()};
}

// The paragraph as text, no-break spaces as blanks.
QString paragraphText(const QString &doc)
{
    return composeParagraph(doc).replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).replace(QChar(0xA0), u' ');
}

QString thaana(const QString &latin)
{
    return PhoneticToThaana(LatinToPhonetic(latin + u' ').trimmed());
}

} // namespace

TEST(LanguageToolsInTheRealProgram, TransliterateTranslateThePhoneticLayoutAndReset)
{
    if (const QString tool = RealProgram::missingTool({"setxkbmap"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    LocalHttpService service(translation);
    ASSERT_TRUE(service.listen());

    RealProgram run("language-tools");
    run.typeDelayMs = 100;
    const QString &data = run.dataFolder;
    // The service and the probe host in the user's settings.
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("qwdefault.set"), data + QStringLiteral("qwdefault.set")));
    QFile::setPermissions(data + QStringLiteral("qwdefault.set"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        SqliteDatabase db(data + QStringLiteral("qwdefault.set"), SqliteDatabase::ReadWrite);
        SqliteStatement set(db, QStringLiteral("insert or replace into settings (name, value) values (?, ?);"));
        set.bind(1, 122).bind(2, service.hostAndPort()).exec();
        set.reset();
        set.bind(1, 124).bind(2, service.base()).exec();
    }
    const QString doc = run.home + QStringLiteral("/Words.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString display = run.startDisplay();
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    // US English alone: the program offers its own Dhivehi layout.
    ASSERT_FALSE(run.x.run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}).isNull());
    const QString started = run.start({doc});
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();

    const QFont &ui = run.uiFont;
    auto click = [&](const QRect &r) { return run.click(r.center()); };
    const QImage start = run.x.settledScreenshot();
    const QRect toolbar(0, 30, 900, 80);
    const QRect save = findWord(start, toolbar, QStringLiteral("Save"), ui);
    const QRect tools = findWord(start, toolbar, QStringLiteral("Tools"), ui);
    ASSERT_FALSE(save.isNull() || tools.isNull()) << run.failure(start, "start");
    auto saved = [&](const QString &expected) {
        click(save);
        pollUntil(60000, [&] { return paragraphText(doc).contains(expected); });
        return paragraphText(doc);
    };

    // Tools, Transliterate, Divehi (converted by the program itself).
    ASSERT_TRUE(click(tools));
    const QImage bar = run.x.settledScreenshot();
    const QRect footer(0, 1000 - 140, 1400, 139);
    // The buttons keep their places whichever target list shows.
    const QRect transliterate = findWord(bar, footer, QStringLiteral("Transliterate"), ui);
    const QRect translate = findWord(bar, footer, QStringLiteral("Translate"), ui);
    ASSERT_FALSE(transliterate.isNull() || translate.isNull()) << run.failure(bar, "bar");
    const QRect box(10, transliterate.top(), 100, transliterate.height());
    ASSERT_TRUE(click(transliterate));
    const QImage on = run.x.settledScreenshot();
    const QRect first = findWord(on, footer, QStringLiteral("Amharic"), ui);
    ASSERT_FALSE(first.isNull()) << run.failure(on, "transliterate");
    ASSERT_TRUE(click(first));
    const QImage list = run.x.settledScreenshot();
    const QRect divehi = findWord(list, QRect(first.left() - 2, 300, 110, footer.top() - 300), QStringLiteral("Divehi"), ui);
    ASSERT_FALSE(divehi.isNull()) << run.failure(list, "targets");
    ASSERT_TRUE(click(divehi));
    run.x.settledScreenshot();
    ASSERT_TRUE(click(box));
    ASSERT_TRUE(run.type(QStringLiteral("dhivehi raajje ")));
    const QString words = thaana(QStringLiteral("dhivehi")) + u' ' + thaana(QStringLiteral("raajje")) + u' ';
    EXPECT_EQ(saved(words), words) << run.output().toStdString() << "\n" << run.failure(run.x.settledScreenshot(), "transliterated");
    EXPECT_TRUE(service.targets().isEmpty());

    // Transliterate off, Translate on: a sentence goes to the service when it ends.
    ASSERT_TRUE(click(transliterate));
    ASSERT_TRUE(click(translate));
    run.x.settledScreenshot();
    ASSERT_TRUE(click(box));
    ASSERT_TRUE(run.type(QStringLiteral("Good day.")));
    EXPECT_TRUE(saved(QStringLiteral("[af] Good day. ")).endsWith(QStringLiteral("[af] Good day. ")))
        << paragraphText(doc).toStdString() << "\n" << run.failure(run.x.settledScreenshot(), "translated");
    ASSERT_FALSE(service.targets().isEmpty());
    EXPECT_TRUE(service.targets().last().contains("q=Good%20day.&langpair=en%7Caf")) << service.targets().last().toStdString();

    // The pane's Dhivehi phonetic layout: keys typed into the document are Thaana.
    const QRect side(1600 * 7 / 10, 100, 1600 * 3 / 10 - 1, 300);
    const QRect pane = findWord(start, side, QStringLiteral("Language and Settings"), ui);
    ASSERT_FALSE(pane.isNull()) << run.failure(start, "start");
    ASSERT_TRUE(click(pane));
    const QImage opened = run.x.settledScreenshot();
    const QRect lists(side.left(), pane.bottom(), side.width(), 300);
    const QRect language = findWord(opened, lists, QStringLiteral("Divehi"), ui);
    ASSERT_FALSE(language.isNull()) << run.failure(opened, "pane");
    ASSERT_TRUE(click(language));
    const QImage layouts = run.x.settledScreenshot();
    const QRect phonetic = findWord(layouts, lists, QStringLiteral("Dhivehi (phonetic)"), ui);
    ASSERT_FALSE(phonetic.isNull()) << run.failure(layouts, "layouts");
    ASSERT_TRUE(click(phonetic));
    run.x.settledScreenshot();
    ASSERT_TRUE(click(QRect(600, 600, 1, 1)));
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+End")}));
    ASSERT_TRUE(run.type(QStringLiteral("raajje")));
    const QString keyed = PhoneticToThaana(QStringLiteral("raajje"));
    EXPECT_TRUE(saved(keyed).endsWith(keyed)) << paragraphText(doc).toStdString() << "\n"
                                              << run.failure(run.x.settledScreenshot(), "phonetic");

    // Reset: the settings' composer font goes into the document.
    const QImage before = run.x.settledScreenshot();
    const QRect reset = findWord(before, QRect(side.left(), pane.bottom(), side.width(), 600), QStringLiteral("Reset"), ui);
    ASSERT_FALSE(reset.isNull()) << run.failure(before, "reset");
    ASSERT_FALSE(ReadDocStreamText(doc, 1).contains(QStringLiteral("Noto Serif")));
    ASSERT_TRUE(click(reset));
    run.x.settledScreenshot();
    click(save);
    EXPECT_TRUE(pollUntil(60000, [&] { return ReadDocStreamText(doc, 1).contains(QStringLiteral("Noto Serif")); }))
        << run.failure(run.x.settledScreenshot(), "after-reset");
}
