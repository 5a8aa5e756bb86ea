// The clipboard in the real program on a real X server (Xvfb), read and
// set by xclip as another program would: a line with a bold word copied
// (HTML, Unicode text and our own type offered), an HTML page and a PNG
// pasted, text in the Accent encoding pasted from the Paste button's menu;
// saved, the picture is stored in the document, and it shows again when the
// document is reopened.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/XSession.h"

#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "services/SqliteDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Caption = QStringLiteral("Tarvol Mirevo 2011");
const QString Dhivehi = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
const QString Bahuge = QString::fromUtf16(u"\u0784\u07A6\u0780\u07AA\u078E\u07AC");
const QRgb Magenta = qRgb(255, 0, 255);

} // namespace

TEST(ClipboardEndToEnd, CopyPastePicturesAndAccentTextInTheRealProgram)
{
    for (const char *tool : {"Xvfb", "xdotool", "xclip"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    const QString doc = home + QStringLiteral("/Clipboard.QWDoc");
    {
        DocumentWriteData data;
        data.content = BlankDocumentContent(false);
        data.content.editorHtml[0] = QStringLiteral(
            "<HTML><HEAD></HEAD><BODY><DIV id=qwd_comtmplt dir=ltr><P dir=ltr name=parablock>Hello <B>bold</B></P></DIV></BODY></HTML>");
        WriteDocumentDatabase(doc, data);
    }
    const QString openLog = scratch.file(QStringLiteral("opened.log"));
    // What the test puts on the clipboard.
    const QString page = scratch.file(QStringLiteral("page.html"));
    writeFile(page, "<html><body><h1>Page title</h1><p>First &amp; <b>second</b></p><p></p>"
                    "<ul><li>item one</li><li>item &lt;two&gt;</li></ul></body></html>");
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Magenta);
    const QString png = scratch.file(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(png, "PNG"));
    const QByteArray pngBytes = readFile(png);
    const QString accent = scratch.file(QStringLiteral("accent.txt"));
    writeFile(accent, "ihevid eguhwb 2011.");

    XSession x(scratch.path() + QStringLiteral("/fb"));
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    const QProcessEnvironment env = x.programEnvironment(home, openLog);
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };
    auto keys = [&](const QStringList &ks) {
        return !x.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + ks).isNull();
    };
    auto shot = [&](const QImage &img, const char *name) {
        const QString path = QDir::tempPath() + QStringLiteral("/clipboard-%1.png").arg(QString::fromLatin1(name));
        img.save(path);
        return path.toStdString();
    };
    auto clip = [&](const QString &target) {
        return x.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                               QStringLiteral("-t"), target});
    };
    // Another program owns the clipboard while the paste keys run.
    auto pasteFrom = [&](const QString &file, const QString &target, const std::function<bool()> &paste) {
        QProcess owner;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), x.display);
        owner.setProcessEnvironment(e);
        dieWithParent(owner);
        owner.start(QStandardPaths::findExecutable(QStringLiteral("xclip")),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                     target, QStringLiteral("-i"), file});
        const bool owned = owner.waitForStarted(10000) && pollUntil(10000, [&] {
            return x.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                   QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("TARGETS")})
                .contains(target);
        });
        const bool pasted = owned && paste();
        x.settledScreenshot();
        stop(owner);
        return pasted;
    };
    const QFont uiFont = QApplication::font();

    ASSERT_EQ(x.startMirevo(env, home, {doc}, [&] { return readFile(openLog).count('\n') == 1; }), QString())
        << programOutput();

    // Copy: the whole line, the bold word kept in the HTML, Unicode text.
    ASSERT_TRUE(keys({QStringLiteral("ctrl+End")}));
    ASSERT_TRUE(!x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral(" world")}).isNull());
    ASSERT_TRUE(keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}));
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
    const QImage copied = x.settledScreenshot();
    const QRect pasteButton = findWord(copied, QRect(0, 25, 800, 60), QStringLiteral("Paste"), uiFont);
    ASSERT_FALSE(pasteButton.isNull()) << shot(copied, "copied");

    // An HTML page from another program: clean paragraphs.
    ASSERT_TRUE(keys({QStringLiteral("ctrl+End"), QStringLiteral("Return")}));
    ASSERT_TRUE(pasteFrom(page, QStringLiteral("text/html"), [&] { return keys({QStringLiteral("ctrl+v")}); }));
    // A PNG: a picture of the document.
    ASSERT_TRUE(keys({QStringLiteral("ctrl+End")}));
    ASSERT_TRUE(pasteFrom(png, QStringLiteral("image/png"), [&] { return keys({QStringLiteral("ctrl+v")}); }));
    // Accent text through the Paste button's menu: its arrow, then the first item.
    ASSERT_TRUE(keys({QStringLiteral("ctrl+End"), QStringLiteral("Return")}));
    const QPoint arrow(pasteButton.right() + 12, pasteButton.center().y());
    auto click = [&](const QPoint &p) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("1")}).isNull();
    };
    QImage menu;
    ASSERT_TRUE(pasteFrom(accent, QStringLiteral("UTF8_STRING"), [&] {
        if (!click(arrow))
            return false;
        menu = x.settledScreenshot();
        const QRect item = findWord(menu, QRect(pasteButton.left() + 5, pasteButton.bottom() + 8, 180, 22),
                                    QStringLiteral("Accent"), uiFont, nullptr, {.gap = 4});
        return !item.isNull() && click(item.center());
    })) << shot(menu, "menu");
    const QImage pasted = x.settledScreenshot();
    EXPECT_GE(pixelsOf(pasted, pasted.rect(), Magenta), 60 * 40 * 9 / 10) << shot(pasted, "pasted");
    const QRect text(40, 60, 760, 500);
    for (const char *word : {"title", "second", "one"})
        EXPECT_FALSE(findWord(pasted, text, QString::fromLatin1(word), QFont(QStringLiteral("DejaVu Sans"))).isNull())
            << word << ": " << shot(pasted, "pasted");

    // Saved: the paragraphs, the picture stored in the document, the Thaana.
    ASSERT_TRUE(keys({QStringLiteral("ctrl+s")}));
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
    stop(x.mirevo);
    ASSERT_EQ(x.startMirevo(env, home, {doc}, [&] { return readFile(openLog).count('\n') == 2; }), QString())
        << programOutput();
    const QImage reopened = x.settledScreenshot();
    EXPECT_GE(pixelsOf(reopened, reopened.rect(), Magenta), 60 * 40 * 9 / 10) << shot(reopened, "reopened");
}
