// Copy and paste of the compose editor in a frame as the program builds it:
// what a copy offers other programs, and what each kind of clipboard
// becomes in the document.

#include "exchange/clipboard/ClipboardFormats.h"
#include "exchange/clipboard/ClipboardPart.h"

#include "writing/ComposeObjectsFixture.h"

#include "docframe/compose/PictureCover.h"
#include "services/LocalPictureRegistry.h"
#include "services/TempFileWithExt.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QStringDecoder>
#include <QToolButton>
#include <QUrl>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString DocPicture = QStringLiteral("http://mirevo.invalid/resources/1.png");

// A GIF of one colour (Qt reads GIF but does not write it): every pixel
// code follows a clear code, so the codes stay three bits wide.
QByteArray gifBytes(QSize size, int colour)
{
    // Writes the low byte first, so 3 becomes the bytes 03 00, as GIF stores its widths and
    // heights.
    auto le16 = [](int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); };
    QByteArray out = QByteArray("GIF89a") + le16(size.width()) + le16(size.height()) + char(0x81) + char(0) + char(0);
    out += QByteArray::fromHex("000000ff000000ff000000ff");
    out += char(0x2C) + le16(0) + le16(0) + le16(size.width()) + le16(size.height()) + char(0);
    out += char(2); // LZW minimum code size
    // Holds the LZW code stream before it is cut into sub-blocks; bits and count carry the part of
    // a byte not yet written.
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs each 3-bit code from the lowest bit up and writes a byte every time 8 or more bits are
    // waiting. For a 3x2 picture, 6 pixels give 12 codes, and the end code makes 13: 39 bits, so 4
    // bytes are written here and 7 bits are left over.
    auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            data += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    // Sends a clear code before every pixel, so the decoder's table never grows past its start and
    // no code needs a fourth bit. With a minimum code size of 2, the clear code is 4 and the end
    // code is 5. colour & 3 keeps the pixel within codes 0 to 3.
    for (int i = 0; i < size.width() * size.height(); ++i) {
        put(4);
        put(colour & 3);
    }
    put(5);
    // Writes the last, partly filled byte, such as the 7 leftover bits of the 3x2 case.
    if (count > 0)
        data += char(bits & 0xFF);
    // Cuts the stream into sub-blocks of at most 255 bytes, each led by its length byte; the 3x2
    // case makes a single block of 5.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out += char(block.size()) + block;
    }
    // The zero-length block ends the picture data, and 0x3B ends the file.
    out += char(0);
    out += char(0x3B);
    return out;
}

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// The result is null when the clipboard holds nothing, which is why the tests assert on it before
// use.
const QMimeData *clip()
{
    return clipboard()->mimeData();
}

// Lists each IMG src in document order, so tests can compare whole lists in order.
QStringList imgSources(engine::Element *root)
{
    QStringList out;
    for (engine::Element *img : root->getElementsByTagName(u"img"))
        out << img->getAttribute(u"src");
    return out;
}

// Turns a file: address into a local path and reads that file's bytes.
QByteArray bytesAt(const QString &fileAddress)
{
    return fileBytes(QUrl(fileAddress).toLocalFile());
}

// A document with a stored picture (resource 1) and two pictures from disk
// that are not stored yet, plus one from the web.
struct CopyFixture {
    // Members are set up in the order they are declared, so files must come before pngPath and
    // gifPath, which ask it for their paths.
    ScratchDir files;
    QByteArray stored = pictureBytes("png", 4, QSize(8, 6));
    QByteArray png = pictureBytes("png", 7, QSize(5, 4));
    QByteArray gif = gifBytes(QSize(3, 2), 1);
    QString pngPath = files.file(QStringLiteral("local.png"));
    QString gifPath = files.file(QStringLiteral("anim.gif"));
    // Built in the constructor, and only after both picture files are written and registered, so
    // the document's IMG addresses point at real files.
    std::unique_ptr<ObjectsFixture> fx;

    CopyFixture()
    {
        writeFile(pngPath, png);
        writeFile(gifPath, gif);
        RegisterLocalPicture(pngPath);
        RegisterLocalPicture(gifPath);
        // Paragraph two is right-to-left Thaana. IMG id=doc uses the stored resource address, and
        // loc and gif use file: addresses of the scratch files. Only doc has a width and height.
        const QString inner =
            QStringLiteral("<P dir=ltr name=parablock>Hello <B>bold</B> world</P>"
                           "<P dir=rtl name=parablock>%1</P>"
                           "<P dir=ltr name=parablock>pic<IMG id=doc src=\"%2\" width=8 height=6>end</P>"
                           "<P dir=ltr name=parablock>file<IMG id=loc src=\"%3\">gif<IMG id=gif src=\"%4\">"
                           "web<IMG id=web src=\"http://example.com/r.png\">last</P>")
                .arg(Thaana, DocPicture, QUrl::fromLocalFile(pngPath).toString(), QUrl::fromLocalFile(gifPath).toString());
        fx = std::make_unique<ObjectsFixture>(inner, false, false, [this](DocumentWriteData &data) {
            // Gives the document resource 1 with the stored PNG's bytes.
            data.resources = {DocResource{1, stored}};
        });
    }
};

} // namespace

TEST(ClipboardCopy, OffersUnicodeTextHtmlAndRealPictureFiles)
{
    CopyFixture c;
    ObjectsFixture &fx = *c.fx;
    // Recorded before any copy, so the end of the test can show that copies add no undo step.
    const size_t steps = fx.ed->history().UndoList.size();

    struct Case {
        const char *name;
        std::function<void()> select;
        QString text;                 // text/plain
        QStringList htmlHas;          // in the fragment
        std::function<void(const QStringList &)> checkImgs; // the fragment's IMG sources
    };
    const QString web = QStringLiteral("http://example.com/r.png");
    // Every case gives its own text, so the fallback to selectedText at the comparison below is
    // never used here.
    const Case cases[] = {
        {"English with formatting", [&] { fx.select(QStringLiteral("Hello bold")); }, QStringLiteral("Hello bold"),
         {QStringLiteral("<b>bold</b>")}, [](const QStringList &imgs) { EXPECT_TRUE(imgs.isEmpty()); }},
        {"Thaana", [&] { fx.select(Thaana); }, Thaana, {Thaana}, [](const QStringList &imgs) { EXPECT_TRUE(imgs.isEmpty()); }},
        {"mixed with a document picture", [&] { fx.selectSpan(QStringLiteral("world"), QStringLiteral("end")); },
         QStringLiteral("world\r\n") + Thaana + QStringLiteral("\r\npicend"), {Thaana, QStringLiteral("world")},
         [&](const QStringList &imgs) {
             // Only the stored picture is rewritten: it goes out as a file in the private
             // temporary folder that holds the resource's bytes, not as the document's resource
             // address.
             ASSERT_EQ(imgs.size(), 1);
             EXPECT_TRUE(imgs[0].startsWith(QLatin1String("file:///"))) << imgs[0].toStdString();
             EXPECT_EQ(bytesAt(imgs[0]), c.stored);
             EXPECT_TRUE(QUrl(imgs[0]).toLocalFile().startsWith(PrivateTempFolder()));
         }},
        {"pictures from disk and the web stay as they are",
         [&] { fx.selectSpan(QStringLiteral("file"), QStringLiteral("last")); }, QStringLiteral("filegifweblast"),
         {QStringLiteral("web")},
         [&](const QStringList &imgs) {
             // Pictures that are already files or web addresses keep their addresses in the
             // fragment, in document order.
             EXPECT_EQ(imgs, (QStringList{QUrl::fromLocalFile(c.pngPath).toString(), QUrl::fromLocalFile(c.gifPath).toString(),
                                          web}));
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Clearing first means a copy that wrote nothing leaves an empty clipboard, and the null
        // check catches it.
        clipboard()->clear();
        k.select();
        const QString selectedText = fx.selected();
        fx.ed->ctcopyClick();
        const QMimeData *m = clip();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->hasHtml());
        EXPECT_TRUE(m->hasFormat(QLatin1String(ClipFormat::Own)));
        // A text selection offers HTML and the own format, but no picture, even when the selection
        // contains one.
        EXPECT_FALSE(m->hasImage());
        // The text is the selection's own, Thaana included.
        EXPECT_EQ(m->text(), k.text.isEmpty() ? selectedText : k.text);
        // None of the selections contains '?', so a '?' here would mean characters were replaced
        // while the text was converted.
        EXPECT_FALSE(m->text().contains(u'?'));
        const QString html = m->html();
        EXPECT_TRUE(html.startsWith(QLatin1String("<!DOCTYPE HTML PUBLIC"))) << html.left(40).toStdString();
        // Takes what follows the first StartFragment marker, then cuts it off at the EndFragment
        // marker. This leaves the fragment without the HTML wrapper.
        const QString fragment = html.section(QStringLiteral("<!--StartFragment-->"), 1).section(QStringLiteral("<!--EndFragment-->"), 0, 0);
        // The own format holds exactly the fragment's UTF-8 bytes, so pasting inside the program
        // reads the same markup.
        EXPECT_EQ(fragment.toUtf8(), m->data(QLatin1String(ClipFormat::Own)));
        for (const QString &part : k.htmlHas)
            EXPECT_TRUE(fragment.contains(part, Qt::CaseInsensitive)) << fragment.toStdString();
        // Parsing the fragment into a scratch document lets the IMG sources be read as attributes
        // instead of by matching strings.
        auto scratch = engine::Document::fromHtml(fragment);
        k.checkImgs(imgSources(scratch->body()));
    }
    // The document itself is untouched: a copy makes no undo step.
    EXPECT_EQ(fx.doc()->getElementById(u"doc")->getAttribute(u"src"), DocPicture);
    EXPECT_EQ(fx.ed->history().UndoList.size(), steps);
    EXPECT_FALSE(fx.f->Modified());

    // Cut copies the same way, then removes the selection as one undo step.
    const QString before = fx.root()->innerHTML();
    fx.selectSpan(QStringLiteral("world"), QStringLiteral("end"));
    fx.ed->ctcutClick();
    EXPECT_TRUE(clip()->html().contains(Thaana));
    // Cut offers the stored picture as a temporary file, just as copy does.
    EXPECT_TRUE(clip()->html().contains(QLatin1String("file:///")));
    EXPECT_FALSE(fx.text().contains(Thaana));
    // The selection ran from "world" to "end", so the cut also removed the paragraph that held the
    // doc picture.
    EXPECT_EQ(fx.doc()->getElementById(u"doc"), nullptr);
    EXPECT_EQ(fx.ed->history().UndoList.size(), steps + 1);
    fx.ed->ctundoClick();
    // One undo brings back all of the cut, including the removed picture element.
    EXPECT_EQ(fx.root()->innerHTML(), before);
}

TEST(ClipboardCopy, ASelectedPictureGoesOutAsAPicture)
{
    CopyFixture c;
    ObjectsFixture &fx = *c.fx;
    // rawFormat names the one raw format the copy should offer, with raw as its expected bytes.
    // The stored resource offers none, only decoded image data.
    const struct {
        const char *id;
        const char *rawFormat; // raw bytes offered, or null
        QByteArray raw;
        QSize size;
    } cases[] = {
        {"doc", nullptr, {}, QSize(8, 6)},
        {"loc", ClipFormat::Png, c.png, QSize(5, 4)},
        {"gif", ClipFormat::Gif, c.gif, QSize(3, 2)},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.id);
        clipboard()->clear();
        // Selecting the IMG as a control, rather than as text, makes the copy send the picture
        // alone, with no HTML or text.
        fx.sel()->selectControl(fx.doc()->getElementById(QString::fromLatin1(k.id)));
        fx.ed->ctcopyClick();
        const QMimeData *m = clip();
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->hasHtml());
        EXPECT_FALSE(m->hasText());
        ASSERT_TRUE(m->hasImage());
        // The decoded image has the picture's own pixel size, such as 5x4 for the disk PNG.
        EXPECT_EQ(qvariant_cast<QImage>(m->imageData()).size(), k.size);
        for (const char *format : {ClipFormat::Png, ClipFormat::Gif}) {
            // qstrcmp compares the characters rather than the pointers. A null rawFormat means
            // neither raw format may be offered.
            const bool offered = k.rawFormat && qstrcmp(format, k.rawFormat) == 0;
            EXPECT_EQ(m->hasFormat(QLatin1String(format)), offered) << format;
            if (offered) {
                // The raw bytes are the file's bytes exactly, so the GIF reaches other programs
                // even though Qt cannot write GIF.
                EXPECT_EQ(m->data(QLatin1String(format)), k.raw);
            }
        }
    }
    // The web picture is no file of ours: the clipboard is left alone.
    auto *keep = new QMimeData;
    keep->setText(QStringLiteral("kept"));
    clipboard()->setMimeData(keep);
    fx.sel()->selectControl(fx.doc()->getElementById(u"web"));
    fx.ed->ctcopyClick();
    // A copy of the web picture puts nothing on the clipboard, so the earlier text is still there.
    EXPECT_EQ(clip()->text(), QStringLiteral("kept"));
}

namespace {

// A null string leaves that format out, so callers pass QString() to mean absent. An empty but
// non-null string would still be set.
QMimeData *textAndHtml(const QString &text, const QString &html)
{
    auto *m = new QMimeData;
    if (!text.isNull())
        m->setText(text);
    if (!html.isNull())
        m->setHtml(html);
    return m;
}

// Sets each format's bytes as given, with no conversion.
QMimeData *raw(std::initializer_list<std::pair<const char *, QByteArray>> formats)
{
    auto *m = new QMimeData;
    for (const auto &[type, bytes] : formats)
        m->setData(QString::fromLatin1(type), bytes);
    return m;
}

QByteArray utf16Html(const QString &html)
{
    // Starts with the FF FE byte-order mark, then appends the string's UTF-16 code units as raw
    // bytes, two bytes for each unit.
    QByteArray out("\xFF\xFE", 2);
    out += QByteArray(reinterpret_cast<const char *>(html.utf16()), html.size() * 2);
    return out;
}

// The root's paragraphs and pictures, in order: "P(dir):text" and
// "IMG:kind wxh" where kind is "file" (a file of the private temporary
// folder), "placeholder", or the address.
QStringList composed(engine::Element *root)
{
    QStringList out;
    // The "*" query returns P and IMG elements in document order, so a picture between paragraphs
    // appears between their entries.
    for (engine::Element *e : root->getElementsByTagName(u"*")) {
        const QString tag = e->tagName().toUpper();
        if (tag == QLatin1String("P")) {
            // Trimming removes whitespace that paste leaves around paragraph text, so the cases
            // compare only the words.
            out << QStringLiteral("P(%1):%2").arg(e->getAttribute(u"dir"), e->innerText().trimmed());
        } else if (tag == QLatin1String("IMG")) {
            const QString src = e->getAttribute(u"src");
            QString kind = src;
            // A file address counts as "file" only inside the private temporary folder; any other
            // address is listed as it stands.
            if (src.startsWith(QLatin1String("file:")) && QUrl(src).toLocalFile().startsWith(PrivateTempFolder()))
                kind = QStringLiteral("file");
            else if (src == QString::fromUtf16(PlaceholderPictureSource))
                kind = QStringLiteral("placeholder");
            out << QStringLiteral("IMG:%1 %2x%3").arg(kind, e->getAttribute(u"width"), e->getAttribute(u"height"));
        }
    }
    return out;
}

} // namespace

TEST(ClipboardPaste, EachKindOfClipboardBecomesCleanParagraphsOrPictures)
{
    ScratchDir files;
    const QByteArray png = pictureBytes("png", 3, QSize(7, 5));
    const QByteArray gif = gifBytes(QSize(4, 3), 2);
    const QString pngFile = files.file(QStringLiteral("outside.png"));
    const QString textFile = files.file(QStringLiteral("notes.png"));
    writeFile(pngFile, png);
    writeFile(textFile, "just some text, no picture");
    QImage image(6, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The same 7x5 PNG as a data: address, used to check that a pasted picture's bytes survive
    // unchanged.
    const QString dataAddress = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());

    ObjectsFixture fx(QStringLiteral("<P dir=ltr name=parablock>Start</P>"));
    const QString before = fx.root()->innerHTML();
    const struct {
        const char *name;
        std::function<QMimeData *()> make;
        QStringList expected;     // what follows the first paragraph
        QByteArray pictureBytes = {}; // the pasted picture file's bytes
        const char *message = nullptr;
    } cases[] = {
        {"a browser page", [&] {
             // The HTML wins over the text "ignored". The first block joins the Start paragraph,
             // and the empty paragraph is dropped. Each list item and each side of the br becomes
             // its own paragraph, and entities are decoded to plain characters.
             return textAndHtml(QStringLiteral("ignored"),
                                QStringLiteral("<html><body><!--StartFragment--><h2>Head</h2><p>One &amp; <b>two</b></p>"
                                               "<p></p><ul><li>a &lt;b&gt; c</li><li>d</li></ul>x<br>y<!--EndFragment-->"
                                               "</body></html>"));
         },
         {"P(ltr):StartHead", "P(ltr):One & two", "P(ltr):a <b> c", "P(ltr):d", "P(ltr):x", "P(ltr):y"}},
        {"UTF-16 HTML", [&] {
             // The test expects the UTF-16 bytes, read through their byte-order mark, to give the
             // same Thaana text.
             QMimeData *m = raw({{"text/html", utf16Html(QStringLiteral("<p>") + Thaana + QStringLiteral("</p>"))}});
             m->setText(Thaana);
             return m;
         },
         {QStringLiteral("P(ltr):Start") + Thaana}},
        {"plain text with empty lines", [&] { return textAndHtml(QStringLiteral("one\r\n\r\ntwo & <three>\n"), QString()); },
         {"P(ltr):Startone", "P(ltr):two & <three>"}},
        {"text and a picture paste the text", [&] {
             // When text and a picture are both offered, only the text is pasted.
             QMimeData *m = raw({{"image/png", png}});
             m->setText(QStringLiteral("words"));
             return m;
         },
         {"P(ltr):Startwords"}},
        {"PNG", [&] { return raw({{"image/png", png}}); }, {"P(ltr):Start", "IMG:file 7x5", "P(ltr):"}, png},
        {"GIF", [&] { return raw({{"image/gif", gif}}); }, {"P(ltr):Start", "IMG:file 4x3", "P(ltr):"}, gif},
        {"image data only", [&] {
             auto *m = new QMimeData;
             m->setImageData(image);
             return m;
         },
         {"P(ltr):Start", "IMG:file 6x2", "P(ltr):"}},
        {"HTML with a data: picture", [&] {
             // Only a width is given, so the height follows the 7x5 ratio: 5 × 14 / 7 = 10, giving
             // 14x10.
             return textAndHtml(QString(), QStringLiteral("<p><img src=\"%1\" width=14></p>").arg(dataAddress));
         },
         {"P(ltr):Start", "IMG:file 14x10", "P(ltr):"}, png},
        {"HTML with a file: picture and a file that is none", [&] {
             // The first file is a real PNG and is copied in at 7x5. The second file does not hold
             // a picture, so it becomes a placeholder that keeps its 30x20.
             return textAndHtml(QString(), QStringLiteral("<img src=\"%1\"><img src=\"%2\" width=30 height=20>")
                                               .arg(QUrl::fromLocalFile(pngFile).toString(), QUrl::fromLocalFile(textFile).toString()));
         },
         {"P(ltr):Start", "IMG:file 7x5", "IMG:placeholder 30x20", "P(ltr):"}, png},
        {"HTML with web pictures", [&] {
             // Web pictures are not fetched and become placeholders. The second has no size, and
             // the test expects 210x150 for it.
             return textAndHtml(QString(), QStringLiteral("<img src=\"http://example.com/a.png\" width=90 height=60>"
                                                          "<img src=\"https://example.com/b.png\">"));
         },
         {"P(ltr):Start", "IMG:placeholder 90x60", "IMG:placeholder 210x150", "P(ltr):"}},
        {"a picture that does not decode", [&] { return raw({{"image/png", QByteArray("\x89PNG broken", 11)}}); },
         {"P(ltr):Start"}, {}, "The picture on the clipboard could not be read"},
        {"nothing", [&] { return new QMimeData; }, {"P(ltr):Start"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // Cleared so that said() sees only the messages from this case.
        fx.lines.clear();
        fx.caret(QStringLiteral("Start"), true);
        // The clipboard owns each QMimeData that make() returns, so a fresh one is built for every
        // case.
        clipboard()->setMimeData(k.make());
        const size_t steps = fx.ed->history().UndoList.size();
        fx.ed->ctpasteClick();
        const QStringList got = composed(fx.root());
        EXPECT_EQ(got, k.expected);
        if (!k.pictureBytes.isEmpty()) {
            engine::ElementList imgs = fx.root()->getElementsByTagName(u"img");
            ASSERT_FALSE(imgs.isEmpty());
            const QString path = QUrl(imgs.front()->getAttribute(u"src")).toLocalFile();
            // The first IMG is the pasted one, in every case that sets pictureBytes.
            EXPECT_EQ(fileBytes(path), k.pictureBytes);
            EXPECT_TRUE(IsEmbeddableLocalPicture(path));
        }
        if (k.message) {
            EXPECT_TRUE(fx.said(QString::fromLatin1(k.message))) << fx.lines.join(u'|').toStdString();
        }
        // Each paste is one undo step.
        if (fx.root()->innerHTML() != before) {
            EXPECT_EQ(fx.ed->history().UndoList.size(), steps + 1);
            fx.ed->ctundoClick();
        }
        EXPECT_EQ(fx.root()->innerHTML(), before);
    }
}

TEST(ClipboardPaste, TextCopiedHereKeepsItsFormattingAndPicturesInARightToLeftDocument)
{
    // The true argument is used only in the right-to-left tests.
    ObjectsFixture fx(QStringLiteral("<P dir=rtl name=parablock>%1 <B>bold</B></P>").arg(Thaana), true);
    fx.select(QStringLiteral("bold"));
    fx.ed->ctcopyClick();
    fx.caret(Thaana);
    fx.ed->ctpasteClick();
    // Pasting the program's own format keeps the B element, so there are now two.
    EXPECT_EQ(fx.root()->getElementsByTagName(u"b").size(), 2);
    EXPECT_TRUE(fx.text().startsWith(QStringLiteral("bold") + Thaana)) << fx.text().toStdString();

    // The same HTML from another program arrives as plain text in the
    // document's direction.
    clipboard()->setMimeData(textAndHtml(QStringLiteral("other"), QStringLiteral("<p><b>other</b></p><p>line</p>")));
    fx.caret(QStringLiteral("bold"), true, 1);
    fx.ed->ctpasteClick();
    // The foreign HTML's B is not kept, so the count stays at two. Its second paragraph becomes a
    // new right-to-left paragraph.
    EXPECT_EQ(fx.root()->getElementsByTagName(u"b").size(), 2);
    const QStringList got = composed(fx.root());
    ASSERT_EQ(got.size(), 2) << got.join(u'|').toStdString();
    EXPECT_TRUE(got[0].endsWith(QLatin1String("boldother"))) << got[0].toStdString();
    EXPECT_EQ(got[1], QStringLiteral("P(rtl):line"));
}

TEST(ClipboardPaste, LegacyPastesInsertThaanaTextAsOneStep)
{
    ObjectsFixture fx(QStringLiteral("<P dir=rtl name=parablock>x</P>"), true);
    // The part that owns the Paste button's drop-down menu of conversions.
    auto *part = fx.f->Part<ClipboardPart>();
    ASSERT_NE(part, nullptr);
    // The Paste button's menu.
    ASSERT_EQ(fx.f->ctpaste->menu(), part->pastemnu());
    QStringList items;
    for (QAction *a : part->pastemnu()->actions())
        items << a->objectName() + u'=' + a->text();
    // Each action's object name and caption, in menu order; index 0 and 1 are used by the cases
    // below.
    EXPECT_EQ(items, (QStringList{"PastefromAscii=Paste from Accent format", "Pastefromasciirev=Paste from  Haveeru format"}));

    const QString dhivehi = QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
    const struct {
        const char *text;
        int item;
        QString inserted;
        const char *caption;
    } cases[] = {
        {"ihevid 2011!", 0, u' ' + dhivehi, "Paste from Accent"},
        {"divehi <b>", 1, u' ' + dhivehi + QString::fromUtf16(u" <\u0784>"), "Paste from Haveeru"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.text);
        fx.caret(QStringLiteral("x"), true);
        clipboard()->setMimeData(textAndHtml(QString::fromLatin1(k.text), QString()));
        const QString before = fx.root()->innerHTML();
        // Triggering the menu action runs the same path as choosing it from the button's menu.
        part->pastemnu()->actions().at(k.item)->trigger();
        EXPECT_EQ(fx.text().trimmed(), QStringLiteral("x") + k.inserted);
        // Plain text: "<" stands for itself.
        EXPECT_TRUE(fx.root()->getElementsByTagName(u"b").isEmpty());
        // Each conversion is a single undo step named after its menu item.
        EXPECT_EQ(fx.ed->UndoHistory().last(), QString::fromLatin1(k.caption));
        fx.ed->ctundoClick();
        EXPECT_EQ(fx.root()->innerHTML(), before);
    }
    // A picture is no text to convert.
    QImage image(2, 2, QImage::Format_RGB32);
    auto *m = new QMimeData;
    m->setImageData(image);
    clipboard()->setMimeData(m);
    // An image-only clipboard gives the conversion nothing to work on; it reports this and changes
    // nothing.
    part->PastefromAsciiClick();
    EXPECT_TRUE(fx.said(QStringLiteral("The clipboard holds no text to paste")));
}

TEST(ClipboardPaste, ThePasteButtonFollowsTheClipboardAndCountsAPicture)
{
    ObjectsFixture fx(QStringLiteral("<P dir=ltr name=parablock>x</P>"));
    fx.caret(QStringLiteral("x"), true);
    clipboard()->clear();
    // The button's state is brought up to date once with an empty clipboard, so the checks that
    // follow see only what clipboard changes do.
    fx.ed->UpdateCommandStates();
    EXPECT_FALSE(fx.f->ctpaste->isEnabled());
    // Each change of the clipboard, with no key or click in the editor.
    QImage image(2, 2, QImage::Format_RGB32);
    auto *m = new QMimeData;
    m->setImageData(image);
    // With no UpdateCommandStates call, enabling comes from the clipboard change alone. A picture
    // counts as something to paste, as do raw GIF bytes and plain text.
    clipboard()->setMimeData(m);
    EXPECT_TRUE(fx.f->ctpaste->isEnabled());
    clipboard()->clear();
    EXPECT_FALSE(fx.f->ctpaste->isEnabled());
    clipboard()->setMimeData(raw({{"image/gif", gifBytes(QSize(2, 2), 1)}}));
    EXPECT_TRUE(fx.f->ctpaste->isEnabled());
    clipboard()->clear();
    clipboard()->setText(QStringLiteral("t"));
    EXPECT_TRUE(fx.f->ctpaste->isEnabled());
    // And the selection: not where nothing can be pasted.
    clipboard()->setMimeData(raw({{"image/png", pictureBytes("png")}}));
    // With the caret in a paragraph, an explicit update keeps the button enabled for a PNG on the
    // clipboard.
    fx.ed->UpdateCommandStates();
    EXPECT_TRUE(fx.f->ctpaste->isEnabled());
}
