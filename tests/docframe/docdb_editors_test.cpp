/*
 * Tests how saving a document gathers the pictures its editors reference, stores them as rows of
 * the resources table and rewrites the references in the live editor documents to resource
 * addresses. Editors builds the compose, layout and four margin documents from HTML, and its
 * save() fills a SaveDocumentRequest with the picture references collected from all six and a
 * callback that serializes them. The tests cover img sources, inline style backgrounds and layout
 * sheet rules, addresses that need quoting, local paths that must stay out of the file, and a
 * failed save, which must hand back the editors as they were.
 */
#include "DocdbTestSupport.h"

#include "docframe/docdb/DocResourceReader.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentPictures.h"
#include "docframe/docdb/DocumentSaver.h"
#include "engine/css/ComputedStyle.h"
#include "engine/css/CssValues.h"
#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "services/LocalPictureRegistry.h"
#include "services/TempFileWithExt.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace mirevo;
using namespace mirevo::test;
using engine::Document;

namespace {

// Writes generated picture bytes of the given format to a new temporary file with that extension
// and returns its file: URL, the form that the editors' src attributes and url() values hold.
QString tempPicture(const char *format, int seed, const char *ext)
{
    const QString path = TempFileWithExt(QString::fromLatin1(ext));
    writeFile(path, pictureBytes(format, seed));
    return QUrl::fromLocalFile(path).toString();
}

// A frame's six editors, with the layout holding the compose content.
struct Editors {
    // compose and layout are filled from the same body, so a picture appears in both and both must
    // be rewritten to the same addresses.
    std::unique_ptr<Document> compose, layout, top, bottom, left, right;

    Editors(const QString &body, const QString &layoutRules, const QString &topBody = QString())
    {
        // The body goes inside the qwd_comtmplt div, which makes a div in the body the second div
        // of the compose document, as the margin test's index 1 relies on.
        compose = Document::fromHtml(QStringLiteral("<html><head><style id=mastercomposersheet>*[dir=ltr] {color: #000000}"
                                                    "</style></head><body><div id=qwd_comtmplt dir=ltr>%1</div></body></html>")
                                         .arg(body));
        // Picture rules go into the masterlayoutsheet style, and ruleBackground reads them back by
        // index from that element.
        layout = Document::fromHtml(QStringLiteral("<html><head><style id=qwdefaults>p {margin: 0}</style>"
                                                   "<style id=masterlayoutsheet>%1</style></head><body>%2</body></html>")
                                        .arg(layoutRules, body));
        // Only the top margin takes test content; the other three hold one letter and no pictures.
        top = Document::fromHtml(QStringLiteral("<html><head><style id=masterlayoutsheet></style></head><body>%1</body></html>")
                                     .arg(topBody));
        bottom = Document::fromHtml(QStringLiteral("<html><body>b</body></html>"));
        left = Document::fromHtml(QStringLiteral("<html><body>l</body></html>"));
        right = Document::fromHtml(QStringLiteral("<html><body>r</body></html>"));
    }

    EditorDocuments docs() const
    {
        // Margins go in the order top, bottom, left, right, the same order in which content()
        // stores them after compose and layout.
        return EditorDocuments{compose.get(), layout.get(), {top.get(), bottom.get(), left.get(), right.get()}};
    }

    DocumentContent content() const
    {
        // Starts from blank content so that the fields other than the six streams have values,
        // then replaces each stream with the editor's current HTML.
        DocumentContent c = BlankDocumentContent(false);
        const Document *all[] = {compose.get(), layout.get(), top.get(), bottom.get(), left.get(), right.get()};
        for (int i = 0; i < 6; ++i)
            c.editorHtml[size_t(i)] = EditorStreamHtml(all[i]);
        return c;
    }

    SaveDocumentResult save(const QString &target, const QString &source,
                            const std::function<void(SaveDocumentRequest &)> &adjust = {})
    {
        SaveDocumentRequest r;
        r.target = target;
        r.pictureSource = source;
        r.pictures = CollectPictureRefs(docs());
        // A callback rather than a value: the save reads the streams when it needs them, and the
        // stored streams holding resource addresses show that this happens after the rewrite.
        r.content = [this] { return content(); };
        // Lets a test set options, such as a stage hook, before the request is sent.
        if (adjust)
            adjust(r);
        return SaveDocumentFile(r);
    }

    QStringList imageSources(Document *doc) const
    {
        QStringList out;
        for (auto *img : doc->getElementsByTagName(u"img"))
            out << img->getAttribute(u"src");
        return out;
    }

    QString ruleBackground(int index) const
    {
        return layout->getElementById(u"masterlayoutsheet")->sheet()->rule(index)->style()->getPropertyValue(u"background-image");
    }
};

} // namespace

TEST(EditorPictures, TwoPicturesAndABackgroundAreNumberedAsTheFormatSays)
{
    ScratchDir dir;
    const QString a = tempPicture("jpeg", 1, ".jpg");
    const QString b = tempPicture("jpeg", 2, ".jpg");
    const QString bg = tempPicture("jpeg", 3, ".jpg");
    // The first picture sits in running text and the second carries a width attribute, to show
    // that only src changes; the background rule also holds a colour that must survive.
    Editors ed(QStringLiteral("<p id=first>Text <img src=\"%1\"></p><p><img src=\"%2\" width=20></p>").arg(a, b),
               QStringLiteral(".QW_AAAAAAAAAAA {background-image: url('%1'); color: red}\n.QW_B {color: blue}").arg(bg));
    engine::Element *firstParagraph = ed.compose->getElementById(u"first");
    const QString doc = dir.file(QStringLiteral("doc.QWDoc"));

    // The first save has no source document; the second save passes the saved file itself.
    const SaveDocumentResult r = ed.save(doc, QString());
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    // img pictures get resource addresses numbered by their row, 1 and 2, in document order.
    const QStringList expected{"http://mirevo.invalid/resources/1.jpg", "http://mirevo.invalid/resources/2.jpg"};
    EXPECT_EQ(ed.imageSources(ed.layout.get()), expected);
    EXPECT_EQ(ed.imageSources(ed.compose.get()), expected);
    // The sheet background becomes row 3 with rectype 2, and its address reads 2003 rather than 3.
    EXPECT_EQ(engine::CssValues::urlOf(ed.ruleBackground(0)), QStringLiteral("http://mirevo.invalid/resources/2003.jpg"));
    // Only the url() of the rule is replaced; its other declarations stay.
    EXPECT_TRUE(ed.layout->getElementById(u"masterlayoutsheet")->sheet()->rule(0)->cssText().contains(QLatin1String("red")));
    // Only the addresses changed: the compose document is the same tree.
    EXPECT_EQ(ed.compose->getElementById(u"first"), firstParagraph);
    EXPECT_EQ(ed.compose->getElementsByTagName(u"img")[1]->getAttribute(u"width"), QStringLiteral("20"));

    SqliteDatabase db(doc, SqliteDatabase::ReadOnly);
    SqliteStatement st(db, QStringLiteral("select rowid, rectype from resources order by rowid"));
    QStringList rows;
    while (st.step())
        rows << QStringLiteral("%1:%2").arg(st.int64(0)).arg(st.int64(1));
    // Pairs of rowid and rectype: both img pictures have rectype 1 and the background has rectype
    // 2.
    EXPECT_EQ(rows, (QStringList{"1:1", "2:1", "3:2"}));
    // A resource address reads back the exact bytes of the file it came from.
    EXPECT_EQ(ReadDocResource(doc, expected[1]), pictureBytes("jpeg", 2));

    // The streams hold the new addresses; a second save numbers the same.
    const DocumentContent stored = ReadDocumentFile(doc).content;
    EXPECT_TRUE(stored.editorHtml[1].contains(QLatin1String("2003.jpg")));
    EXPECT_TRUE(stored.editorHtml[0].startsWith(QLatin1String("<HTML><head>")));
    // Saving over the same file with itself as the source must find each picture already stored
    // and keep the same numbers, because the editors now hold resource addresses instead of file
    // URLs.
    ASSERT_TRUE(ed.save(doc, doc).ok);
    EXPECT_EQ(ed.imageSources(ed.compose.get()), expected);
    EXPECT_EQ(engine::CssValues::urlOf(ed.ruleBackground(0)), QStringLiteral("http://mirevo.invalid/resources/2003.jpg"));
    // The background row still holds the third picture's bytes after moving from the old file to
    // the new one.
    EXPECT_EQ(ReadDocResource(doc, QStringLiteral("http://mirevo.invalid/resources/2003.jpg")), pictureBytes("jpeg", 3));
}

TEST(EditorPictures, MarginPicturesAndStyleAttributesAreKeptToo)
{
    ScratchDir dir;
    const QString logo = tempPicture("png", 4, ".png");
    const QString paper = tempPicture("png", 5, ".png");
    // A margin picture in the top editor, and a background in a shorthand style attribute where
    // the url sits between a colour and no-repeat.
    Editors ed(QStringLiteral("<div style=\"background: #fff url(%1) no-repeat\">x</div>").arg(paper), QString(),
               QStringLiteral("<img src=\"%1\">").arg(logo));
    const QString doc = dir.file(QStringLiteral("doc.QWDoc"));
    ASSERT_TRUE(ed.save(doc, QString()).ok);
    const QString topSrc = ed.imageSources(ed.top.get()).value(0);
    // The top margin's picture takes the first row, so the compose background becomes row 2 with
    // address 2002.
    EXPECT_EQ(topSrc, QStringLiteral("http://mirevo.invalid/resources/1.png"));
    EXPECT_EQ(ReadDocResource(doc, topSrc), pictureBytes("png", 4));
    auto *div = ed.compose->getElementsByTagName(u"div")[1];
    const QString style = div->getAttribute(u"style");
    EXPECT_TRUE(style.contains(QLatin1String("url('http://mirevo.invalid/resources/2002.png')"))) << style.toStdString();
    EXPECT_TRUE(style.contains(QLatin1String("no-repeat")));
    // urlOf takes the address out of the rewritten style, and that address must read back the
    // paper picture's bytes.
    EXPECT_EQ(ReadDocResource(doc, engine::CssValues::urlOf(style)), pictureBytes("png", 5));
}

TEST(EditorPictures, AwkwardBackgroundAddressesArePaintedAndSavedFromTheSameBytes)
{
    // the cascade paints from the address the save embeds, before the save
    // and after the document is opened again
    ScratchDir dir;
    // One file name holds a single quote and the other a space, both awkward inside a CSS url().
    const QString quoted = dir.file(QStringLiteral("it's.png")), blank = dir.file(QStringLiteral("a b.png"));
    writeFile(quoted, pictureBytes("png", 8));
    writeFile(blank, pictureBytes("png", 9));
    RegisterLocalPicture(quoted);
    RegisterLocalPicture(blank);
    // The quote is escaped as \' inside the quoted url, and the second paragraph uses a raw path
    // with blanks around the quoted argument.
    const QString escaped = QUrl::fromLocalFile(quoted).toString().replace(u'\'', QStringLiteral("\\'"));
    Editors ed(QStringLiteral("<p id=q style=\"background-image: url('%1')\">q</p>"
                              "<p id=b style=\"background-image: url( 'file://%2' )\">b</p>")
                   .arg(escaped, blank),
               QString());
    auto painted = [](Document *doc, const char *id) {
        return doc->getElementById(QString::fromLatin1(id))->computedStyle().backgroundImage;
    };
    // The cascade must undo the escape and strip the blanks, giving back the exact local paths.
    EXPECT_EQ(QUrl(painted(ed.compose.get(), "q")).toLocalFile(), quoted);
    EXPECT_EQ(QUrl(painted(ed.compose.get(), "b")).toLocalFile(), blank);

    const QString doc = dir.file(QStringLiteral("doc.QWDoc"));
    const SaveDocumentResult r = ed.save(doc, QString());
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    // Reopens only the compose stream, editorHtml[0], to get what the cascade sees after loading.
    auto reopened = Document::fromHtml(ReadDocumentFile(doc).content.editorHtml[0]);
    for (const auto &[id, seed] : {std::pair{"q", 8}, std::pair{"b", 9}}) {
        // The address painted after the save must fetch the same stored bytes both in the live
        // editor and in the reopened stream.
        EXPECT_EQ(ReadDocResource(doc, painted(ed.compose.get(), id)), pictureBytes("png", seed)) << id;
        EXPECT_EQ(ReadDocResource(doc, painted(reopened.get(), id)), pictureBytes("png", seed)) << id;
    }
}

TEST(EditorPictures, ReceivedDocumentsDoNotPullInLocalFiles)
{
    ScratchDir dir;
    // Addresses of files this test never wrote: a file: URL, a bare path, and a sheet rule with an
    // unquoted file: URL.
    Editors ed(QStringLiteral("<img src=\"file:///etc/hostname\"><img src=\"/etc/passwd\">"),
               QStringLiteral(".QW_X {background-image: url(file:///etc/hostname)}"));
    const QString doc = dir.file(QStringLiteral("doc.QWDoc"));
    ASSERT_TRUE(ed.save(doc, QString()).ok);
    // All three stay exactly as written, and the resources table stays empty.
    EXPECT_EQ(ed.imageSources(ed.compose.get()), (QStringList{"file:///etc/hostname", "/etc/passwd"}));
    EXPECT_EQ(engine::CssValues::urlOf(ed.ruleBackground(0)), QStringLiteral("file:///etc/hostname"));
    SqliteDatabase db(doc, SqliteDatabase::ReadOnly);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from resources")).toInt(), 0);
}

TEST(EditorPictures, AFailedSaveLeavesTheEditorsAsTheyWere)
{
    ScratchDir dir;
    const QString a = tempPicture("png", 6, ".png");
    const QString bg = tempPicture("png", 7, ".png");
    Editors ed(QStringLiteral("<img src=\"%1\">").arg(a), QStringLiteral(".QW_Y {background-image: url('%1')}").arg(bg));
    const QString composeBefore = ed.compose->toHtml();
    // The stage hook throws once the save reaches the checked stage, which turns the whole save
    // into a failure.
    const SaveDocumentResult r = ed.save(dir.file(QStringLiteral("doc.QWDoc")), QString(), [](SaveDocumentRequest &req) {
        req.options.stageHook = [](const QString &stage) {
            if (stage == QLatin1String("checked"))
                throw std::runtime_error("no room");
        };
    });
    EXPECT_FALSE(r.ok);
    // The serialized compose HTML must equal the snapshot taken before the save, so every
    // rewritten address was put back.
    EXPECT_EQ(ed.compose->toHtml(), composeBefore);
    // Both sides go through urlOf, so only the address is compared and not the way url() was
    // quoted.
    EXPECT_EQ(engine::CssValues::urlOf(ed.ruleBackground(0)), engine::CssValues::urlOf(QStringLiteral("url('%1')").arg(bg)));
    // The layout's img keeps its file URL.
    EXPECT_EQ(ed.imageSources(ed.layout.get()), QStringList{a});
}
