// The clipboard in the real program on a real X server (Xvfb), read and
// set by xclip as another program would: a line with a bold word copied
// (HTML, Unicode text and our own type offered), an HTML page and a PNG
// pasted, text in the Accent encoding pasted from the Paste button's menu;
// saved, the picture is stored in the document, and it shows again when the
// document is reopened.

#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "services/SqliteDb.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Dhivehi = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
const QString Bahuge = QString::fromUtf16(u"\u0784\u07A6\u0780\u07AA\u078E\u07AC");
const QRgb Magenta = qRgb(255, 0, 255);

} // namespace

TEST(ClipboardEndToEnd, CopyPastePicturesAndAccentTextInTheRealProgram)
{
    if (const QString tool = RealProgram::missingTool({"xclip"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("clipboard");
    const QString doc = run.home + QStringLiteral("/Clipboard.QWDoc");
    writeTestDocument(doc, QString(), QStringLiteral("<P dir=ltr name=parablock>Hello <B>bold</B></P>"));
    // What the test puts on the clipboard.
    const QString page = run.scratch.file(QStringLiteral("page.html"));
    writeFile(page, "<html><body><h1>Page title</h1><p>First &amp; <b>second</b></p><p></p>"
                    "<ul><li>item one</li><li>item &lt;two&gt;</li></ul></body></html>");
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Magenta);
    const QString png = run.scratch.file(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(png, "PNG"));
    const QByteArray pngBytes = readFile(png);
    const QString accent = run.scratch.file(QStringLiteral("accent.txt"));
    writeFile(accent, "ihevid eguhwb 2011.");
    const QString display = run.startDisplay();
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    auto clip = [&](const QString &target) {
        return run.x.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                               QStringLiteral("-t"), target});
    };
    // Another program owns the clipboard while the paste keys run.
    auto pasteFrom = [&](const QString &file, const QString &target, const std::function<bool()> &paste) {
        QProcess owner;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), run.x.display);
        owner.setProcessEnvironment(e);
        dieWithParent(owner);
        owner.start(QStandardPaths::findExecutable(QStringLiteral("xclip")),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                     target, QStringLiteral("-i"), file});
        const bool owned = owner.waitForStarted(10000) && pollUntil(10000, [&] {
            return run.x.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                   QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("TARGETS")})
                .contains(target);
        });
        const bool pasted = owned && paste();
        run.x.settledScreenshot();
        stop(owner);
        return pasted;
    };

    ASSERT_EQ(run.start({doc}), QString());

    // Copy: the whole line, the bold word kept in the HTML, Unicode text.
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+End")}));
    ASSERT_TRUE(run.type(QStringLiteral(" world"), 60));
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}));
    QString targets;
    pollUntil(10000, [&] {
        targets = clip(QStringLiteral("TARGETS"));
        return targets.contains(QLatin1String("application/x-mirevo-html"));
    });
    EXPECT_TRUE(targets.contains(QLatin1String("text/html"))) << targets.toStdString();
    EXPECT_TRUE(targets.contains(QLatin1String("UTF8_STRING"))) << targets.toStdString();
    EXPECT_TRUE(targets.contains(QLatin1String("application/x-mirevo-html"))) << targets.toStdString();
    const QString html = clip(QStringLiteral("text/html"));
    EXPECT_TRUE(html.startsWith(QLatin1String("<!DOCTYPE HTML PUBLIC"))) << html.toStdString();
    // Typing at the end of the bold word goes on in bold.
    EXPECT_TRUE(html.contains(QLatin1String("<!--StartFragment-->Hello <b>bold world</b><!--EndFragment-->"), Qt::CaseInsensitive))
        << html.toStdString();
    EXPECT_EQ(clip(QStringLiteral("UTF8_STRING")), QStringLiteral("Hello bold world"));
    // Something to paste: the Paste button is enabled (its caption drawn dark).
    const QImage copied = run.x.settledScreenshot();
    const QRect pasteButton = findWord(copied, QRect(0, 25, 800, 60), QStringLiteral("Paste"), run.uiFont);
    ASSERT_FALSE(pasteButton.isNull()) << run.failure(copied, "copied");

    // An HTML page from another program: clean paragraphs.
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+End"), QStringLiteral("Return")}));
    ASSERT_TRUE(pasteFrom(page, QStringLiteral("text/html"), [&] { return run.keys({QStringLiteral("ctrl+v")}); }));
    // A PNG: a picture of the document.
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+End")}));
    ASSERT_TRUE(pasteFrom(png, QStringLiteral("image/png"), [&] { return run.keys({QStringLiteral("ctrl+v")}); }));
    // Accent text through the Paste button's menu: its arrow, then the first item.
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+End"), QStringLiteral("Return")}));
    const QPoint arrow(pasteButton.right() + 12, pasteButton.center().y());
    QImage menu;
    ASSERT_TRUE(pasteFrom(accent, QStringLiteral("UTF8_STRING"), [&] {
        if (!run.click(arrow))
            return false;
        menu = run.x.settledScreenshot();
        const QRect item = findWord(menu, QRect(pasteButton.left() + 5, pasteButton.bottom() + 8, 180, 22),
                                    QStringLiteral("Accent"), run.uiFont, nullptr, {.gap = 4});
        return !item.isNull() && run.click(item.center());
    })) << run.failure(menu, "menu");
    const QImage pasted = run.x.settledScreenshot();
    EXPECT_GE(pixelsOf(pasted, pasted.rect(), Magenta), 60 * 40 * 9 / 10) << run.failure(pasted, "pasted");
    const QRect text(40, 60, 760, 500);
    for (const char *word : {"title", "second", "one"})
        EXPECT_FALSE(findWord(pasted, text, QString::fromLatin1(word), QFont(QStringLiteral("DejaVu Sans"))).isNull())
            << word << ": " << run.failure(pasted, "pasted");

    // Saved: the paragraphs, the picture stored in the document, the Thaana.
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+s")}));
    QString saved;
    pollUntil(60000, [&] {
        try {
            saved = ReadDocStreamText(doc, 1);
        } catch (...) {
            return false;
        }
        return saved.contains(Dhivehi);
    });
    EXPECT_TRUE(saved.contains(QLatin1String("Hello <b>bold world</b>"), Qt::CaseInsensitive)) << saved.toStdString();
    for (const char *para : {">Page title</p>", ">First &amp; second</p>", ">item &lt;two&gt;"})
        EXPECT_TRUE(saved.contains(QString::fromLatin1(para), Qt::CaseInsensitive)) << para << saved.toStdString();
    EXPECT_FALSE(saved.contains(QLatin1String("<b>second")));
    EXPECT_TRUE(saved.contains(u' ' + Dhivehi + u' ' + Bahuge)) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QLatin1String("src=\"http://mirevo.invalid/resources/"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QLatin1String("file:"))) << saved.toStdString();
    {
        SqliteDatabase db(doc, SqliteDatabase::ReadOnly);
        SqliteStatement st(db, QStringLiteral("select data from resources where rectype = 1"));
        QList<QByteArray> stored;
        while (st.step())
            stored << st.value(0).toByteArray();
        EXPECT_EQ(stored, QList<QByteArray>{pngBytes});
    }

    // Reopened, the picture shows again.
    run.quit();
    ASSERT_EQ(run.start({doc}, 2), QString())
        << run.output().toStdString();
    const QImage reopened = run.x.settledScreenshot();
    EXPECT_GE(pixelsOf(reopened, reopened.rect(), Magenta), 60 * 40 * 9 / 10) << run.failure(reopened, "reopened");
}
