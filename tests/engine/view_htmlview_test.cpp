/*
 * Tests for HtmlView, the widget that loads, lays out, paints and scrolls an engine Document. The
 * first tests cover basics: loading through a ResourceProvider, charset choice, reparenting,
 * mouse, menu and scroll signals, sizes past the int range, resize watching, cancelled refresh and
 * the cursor. Most of the file covers a layout that outlives a move of its content. keepLayout
 * sets the current layout aside, restoreLayout takes it back only if the tree returned exactly as
 * it was, and adoptLayout or setLayoutDonor let another view reuse its boxes where styles still
 * match. Shared helpers snapshot a tree (TreeCopy), track box identity through weakly held shaped
 * texts (BoxWas), and compare a view with a freshly built one by dump, boxes and pixels
 * (expectAsFresh).
 */
#include "LayoutTestSupport.h"

#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/layout/LayoutDump.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <QBuffer>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QtMath>

using namespace mirevo::engine;

namespace {

// Serves a fixed set of addresses and counts what it was asked.
class MapProvider : public ResourceProvider
{
public:
    // Keyed by the full address string exactly as QUrl::toString gives it, so a lookup only
    // matches an address spelled the same way after resolution.
    QHash<QString, Resource> pages;
    // Every fetch in call order, duplicates and unanswered addresses included; tests read it to
    // see what was fetched and how often.
    QStringList asked;

    // An address with no entry yields QHash::value's default-constructed Resource, which is how
    // the tests get an unanswered fetch.
    Resource fetch(const QUrl &url) override
    {
        asked << url.toString();
        return pages.value(url.toString());
    }
    void add(const QString &url, const QByteArray &data, const QString &mime)
    {
        // Entries are built with true as their first field, unlike the default Resource an unknown
        // address gets; adding the same address again replaces the earlier entry.
        pages.insert(url, Resource{true, data, mime});
    }
};

QByteArray pngBytes(QSize size, QColor color)
{
    // A solid-colour image encoded as PNG in memory through a QBuffer over data, so the tests can
    // check its laid-out size against the size given here.
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return data;
}

} // namespace

// Checks that navigate finishes synchronously: right after it returns, readyState is Complete and
// documentComplete has fired exactly once, with no event loop run in between.
TEST(ViewHtmlView, LoadsThroughItsProviderAndCompletesAtOnce)
{
    auto provider = std::make_shared<MapProvider>();
    // The content type names utf-8, so the paragraph's non-ASCII bytes must decode as UTF-8; the
    // check below compares with fromUtf8 of the same bytes.
    provider->add(QStringLiteral("http://mirevo.invalid/docstreams/1"),
                  QByteArray("<html><body><p id=p>stream one \xde\x8b\xde\xa8</p><img id=i src='/resources/3.png'></body></html>"),
                  QStringLiteral("text/html; charset=utf-8"));
    provider->add(QStringLiteral("http://mirevo.invalid/resources/3.png"), pngBytes(QSize(30, 20), Qt::red),
                  QStringLiteral("image/png"));
    HtmlView view;
    view.resize(400, 300);
    view.setResourceProvider(provider);
    QSignalSpy complete(&view, &HtmlView::documentComplete);
    // navigate returns true here because the provider has an entry for this exact address.
    EXPECT_TRUE(view.navigate(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/1"))));
    EXPECT_EQ(view.readyState(), HtmlView::Complete);
    ASSERT_EQ(complete.count(), 1);
    EXPECT_EQ(view.document()->getElementById(u"p")->innerText(), QString::fromUtf8("stream one \xde\x8b\xde\xa8"));
    // the picture's relative address is resolved and fetched through the same provider
    Element *img = view.document()->getElementById(u"i");
    // The root-relative src resolves against the page address to the host's /resources/3.png,
    // which is the only path served as an image; a 30 by 20 box shows its PNG was decoded.
    EXPECT_EQ(view.rendered()->offsetWidth(img), 30);
    EXPECT_EQ(view.rendered()->offsetHeight(img), 20);
    EXPECT_TRUE(provider->asked.contains(QStringLiteral("http://mirevo.invalid/resources/3.png")));
}

// Checks that a provider belongs to the view it was given to, and that unanswered addresses give a
// failed but finished load with an empty body.
TEST(ViewHtmlView, UnansweredAddressesStayEmptyAndOtherViewsCannotReachAProvider)
{
    auto provider = std::make_shared<MapProvider>();
    provider->add(QStringLiteral("http://mirevo.invalid/docstreams/2"), QByteArray("<p>mine</p>"),
                  QStringLiteral("text/html"));
    HtmlView own, other;
    own.setResourceProvider(provider);
    EXPECT_TRUE(own.navigate(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/2"))));
    // other was never given a provider, so the same address fails for it, yet the view still
    // reaches Complete with an empty body rather than staying in a loading state.
    EXPECT_FALSE(other.navigate(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/2"))));
    EXPECT_EQ(other.readyState(), HtmlView::Complete);
    EXPECT_TRUE(other.document()->body()->innerHTML().isEmpty());
    // The provider has no entry for this address, so fetch returns the default Resource and
    // navigate reports failure; the address is still added to asked.
    EXPECT_FALSE(own.navigate(QUrl(QStringLiteral("http://example.com/"))));
    // about:blank succeeds and leaves an empty body, replacing the page loaded before.
    EXPECT_TRUE(own.navigate(QUrl(QStringLiteral("about:blank"))));
    EXPECT_TRUE(own.document()->body()->innerHTML().isEmpty());
}

// No provider is involved: loadFromData gets raw bytes whose only charset statement is the meta
// http-equiv inside them.
TEST(ViewHtmlView, DecodesWindows1252AndTheMetaCharset)
{
    HtmlView view;
    view.loadFromData(QByteArray("<html><head><meta http-equiv=Content-Type content='text/html; charset=windows-1252'>"
                                 "</head><body><p id=p>caf\xe9 \x93quoted\x94</p></body></html>"));
    // The bytes above 0x7F must come out as the characters of this UTF-8 string, which only
    // happens when the meta's charset is honoured rather than UTF-8 or Latin-1.
    EXPECT_EQ(view.document()->getElementById(u"p")->innerText(),
              QString::fromUtf8("caf\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d"));
}

// Checks that moving the widget to another parent keeps its Document and does not load again.
TEST(ViewHtmlView, MovesToAnotherParentWithoutReloading)
{
    QWidget first, second;
    auto *view = new HtmlView(&first);
    view->setHtml(QStringLiteral("<p id=p>kept</p>"));
    Document *doc = view->document();
    // The spy is made after setHtml, so the initial load's own documentComplete is not counted;
    // any count above zero would mean a reload.
    QSignalSpy complete(view, &HtmlView::documentComplete);
    view->setParent(&second);
    view->show();
    // Lets the show and reparent events be delivered before the checks, so any reload they caused
    // would already have happened.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->document(), doc);
    EXPECT_EQ(complete.count(), 0);
    EXPECT_EQ(doc->getElementById(u"p")->innerText(), QStringLiteral("kept"));
}

// Checks that mouse, context-menu and scroll signals name the innermost element under the point
// and that the scroll bar and document scroll stay in step.
TEST(ViewHtmlView, MouseAndScrollSignalsNameTheElement)
{
    HtmlView view;
    view.resize(300, 200);
    // Zero margins place the text at the viewport's top left, the 30px font gives the bold word a
    // box easy to hit, and the 2000px block makes the document far taller than the 200px view so
    // it can scroll.
    view.setHtml(QStringLiteral("<body style='margin:0'><p id=p style='margin:0;font-size:30px'>click <b id=b>here</b></p>"
                                "<div style='height:2000px'></div></body>"));
    view.show();
    QCoreApplication::processEvents();
    Element *b = view.document()->getElementById(u"b");
    // With no scroll yet and zero margins, the bounding client rect is in viewport coordinates, so
    // its centre is a point inside the bold word.
    const QPoint at = view.rendered()->getBoundingClientRect(b).center().toPoint();

    QSignalSpy clicked(&view, &HtmlView::clicked);
    QSignalSpy down(&view, &HtmlView::mouseDown);
    // A click is a press and a release; both mouseDown and clicked must fire once and name the B
    // element, not its P parent.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<Element *>(), b);
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][0].value<Element *>(), b);

    QSignalSpy menu(&view, &HtmlView::contextMenuRequested);
    // The event carries the point in viewport coordinates and in global coordinates; the signal
    // must hand on the global one with the element.
    QContextMenuEvent ev(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &ev);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].value<Element *>(), b);
    EXPECT_EQ(menu[0][1].toPoint(), view.viewport()->mapToGlobal(at));

    QSignalSpy scrolled(&view, &HtmlView::scrolled);
    // 500 lies within the range, since the document is over 2000px tall and the view 200px, so the
    // position is expected to land exactly there.
    view.scrollTo(0, 500);
    EXPECT_EQ(view.scrollPosition(), QPoint(0, 500));
    EXPECT_EQ(view.verticalScrollBar()->value(), 500);
    EXPECT_GE(scrolled.count(), 1);
    // the scroll bar moves the document too
    view.verticalScrollBar()->setValue(100);
    EXPECT_EQ(view.rendered()->scrollTop(view.document()->body()), 100);
}

// A box taller than an int holds (a line height of 1e11) gives large
// sizes and scroll ranges, not negative ones that left the view unable to
// scroll.
TEST(ViewHtmlView, SizesPastTheIntRangeStayPositive)
{
    HtmlView view;
    view.resize(300, 200);
    // A unitless line height of 99999999999 is about 1e11 px, far above the largest int
    // (2147483647), so the div's height overflows any int arithmetic.
    view.setHtml(QStringLiteral("<body style='margin:0'><div id=huge style='line-height:99999999999'>x</div><p id=end>end</p></body>"));
    view.show();
    QCoreApplication::processEvents();
    Element *body = view.document()->body(), *huge = view.document()->getElementById(u"huge");
    const int height = view.rendered()->offsetHeight(huge);
    // Only the sign and size are checked: the reported int height just has to be large and
    // positive, whatever value it is held to.
    EXPECT_GT(height, 1000000);
    EXPECT_GE(view.rendered()->scrollHeight(body), height);
    EXPECT_GE(view.rendered()->offsetTop(view.document()->getElementById(u"end")), height);
    // With a 200px view, the scroll range must reach at least the huge height less the view
    // height.
    EXPECT_GE(view.verticalScrollBar()->maximum(), height - 200);
    // A rect at y 5e9 lies beyond any int position; bringing it into view is expected to stop at
    // the bar's maximum.
    view.scrollRectIntoView(QRectF(0, 5e9, 10, 10), true);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

// Checks that watchResize makes elementResized fire for a watched element whose size changes.
TEST(ViewHtmlView, WatchedElementReportsItsResize)
{
    HtmlView view;
    view.resize(300, 200);
    view.setHtml(QStringLiteral("<div id=cover><p>one</p></div>"));
    Element *cover = view.document()->getElementById(u"cover");
    view.watchResize(cover);
    QSignalSpy resized(&view, &HtmlView::elementResized);
    // A second paragraph makes the cover taller, which is the only change that should report a
    // resize.
    cover->insertAdjacentHTML(u"beforeEnd", QStringLiteral("<p>two</p>"));
    // The signal arrives later through the event loop, so the test waits up to five seconds for
    // exactly one emission.
    ASSERT_TRUE(QTest::qWaitFor([&] { return resized.count() == 1; }, 5000)) << resized.count();
    EXPECT_EQ(resized[0][0].value<Element *>(), cover);
}

// Checks that a refresh asked for by F5 can be cancelled through the bool pointer the
// refreshRequested signal carries.
TEST(ViewHtmlView, RefreshCanBeCancelled)
{
    auto provider = std::make_shared<MapProvider>();
    provider->add(QStringLiteral("http://mirevo.invalid/docstreams/5"), QByteArray("<p id=p>page</p>"),
                  QStringLiteral("text/html"));
    HtmlView view;
    view.setResourceProvider(provider);
    view.navigate(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/5")));
    Document *doc = view.document();
    // The handler sets the flag the view passes, which must stop the reload.
    QObject::connect(&view, &HtmlView::refreshRequested, [](bool *cancel) { *cancel = true; });
    QTest::keyClick(&view, Qt::Key_F5);
    // Same Document and still a single fetch in asked (the first navigate's) show that nothing was
    // fetched or rebuilt.
    EXPECT_EQ(view.document(), doc);
    EXPECT_EQ(provider->asked.size(), 1);
}

// Checks that the viewport cursor follows the CSS cursor of the element under the mouse.
TEST(ViewHtmlView, CursorFollowsTheStyleUnderTheMouse)
{
    HtmlView view;
    view.resize(300, 200);
    view.setHtml(QStringLiteral("<body style='margin:0'><div id=d style='cursor:col-resize;height:50px'></div></body>"));
    view.show();
    // The 50px-high div starts at the top because of the zero margin, so y 20 is over it and y 120
    // is below it.
    QTest::mouseMove(view.viewport(), QPoint(20, 20));
    // col-resize maps to Qt::SplitHCursor; over the plain body the shape falls back to the arrow.
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(view.viewport(), QPoint(20, 120));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

// Content moved from a view that keeps its layout into another document is
// laid out there as a fresh layout of it would be, whether the donor's
// measures fit (the same styles) or not (other styles there).
TEST(ViewHtmlView, ContentLaidOutWithADonorAsAFreshLayout)
{
    // The shared sheet sets margins, padding and borders, so box geometry depends on it, and the
    // content's wrapping text and tables give the layout lines and cells to match.
    const QString sheet = QStringLiteral("p {margin: 4px} td {padding: 2px; border: 1px solid}");
    const QString content = QStringLiteral(
        "<p id=a>a paragraph long enough to wrap onto a second line of the view at its width</p>"
        "<table><tr><td>first cell with several words</td><td><p>a cell</p><p>of two paragraphs, "
        "one long</p></td></tr><tr><td colspan=2>a row of one cell <b>in bold</b> and plain</td></tr></table>"
        "<table style='width:50%'><tr><td>narrow table, wrapping words</td><td>x</td></tr></table>");
    // Two passes: with no extra sheet the donor's measures still fit; with a 20px cell font they
    // do not and the cells must be laid out anew.
    const char *awaySheets[] = {"", "td {font-size: 20px}"};
    for (const char *away : awaySheets) {
        SCOPED_TRACE(away);
        HtmlView page;
        page.resize(300, 200);
        page.setHtml(QStringLiteral("<style>%1</style>").arg(sheet) + content);
        EXPECT_GT(page.rendered()->layout().documentHeight(), 0);
        // Sets aside the page's current layout so its boxes can serve as a donor after the nodes
        // move.
        page.keepLayout();

        HtmlView dimmed;
        dimmed.resize(300, 200);
        dimmed.setHtml(QStringLiteral("<style>%1</style><style>%2</style><div id=cover></div>")
                           .arg(sheet, QString::fromLatin1(away)));
        Element *cover = dimmed.document()->getElementById(u"cover");
        // Moves each of the page body's children into the cover of the other document.
        for (Node *n : page.document()->body()->childNodes())
            cover->appendChild(n);
        // The donor is set only while the layout is built and dumped, then cleared, so the later
        // fresh view shares nothing with the page.
        dimmed.setLayoutDonor(&page);
        const QString laidOut = layout::dumpLayout(dimmed.rendered()->layout());
        dimmed.setLayoutDonor(nullptr);

        HtmlView fresh;
        fresh.resize(300, 200);
        // A view built from the serialized margin document is the reference; its dump must match
        // the donor-built dump string for string.
        fresh.setHtml(dimmed.document()->toHtml());
        EXPECT_EQ(laidOut.toStdString(), layout::dumpLayout(fresh.rendered()->layout()).toStdString());
    }
}

// The margin editors' round trip: the content leaves for another document,
// other content is shown meanwhile, and the content comes back.
TEST(ViewHtmlView, AKeptLayoutComesBackOnlyForTheSameTree)
{
    // Ids st and none mark the sheet whose text the cases rewrite and an empty sheet; the rest
    // gives paragraphs, an attribute and a nested block to disturb while away.
    const QString html = QStringLiteral(
        "<style id=st>p {margin: 4px}</style><style id=none></style><p id=a>first paragraph</p><p id=b class=c>second <b>bold</b></p>"
        "<div id=d><p id=e>third</p></div>");
    // Every element under body in document order with its border box, so comparing two lists
    // compares the whole geometry.
    auto boxes = [](HtmlView &v) {
        QList<QRectF> out;
        for (Element *e : v.document()->body()->getElementsByTagName(u"*"))
            out.append(v.rendered()->layout().borderBox(e));
        return out;
    };
    struct Case {
        const char *name;
        // Runs while the content sits in away and the view shows other content; view is the view's
        // own document.
        std::function<void(Document &view, Document &away)> meanwhile;
        // Whether restoreLayout is expected to take the kept layout back.
        bool restored;
    };
    const Case cases[] = {
        {"nothing changed", [](Document &, Document &) {}, true},
        {"the sheet written again with its own text",
         [](Document &d, Document &) {
             // Rewriting a sheet with its own text replaces its contents but leaves the same
             // rules, which must still count as unchanged.
             Element *st = d.getElementById(u"st");
             st->setInnerText(st->textContent());
         },
         true},
        {"an empty sheet given an empty text",
         [](Document &d, Document &) { d.getElementById(u"none")->setInnerText(QString()); },
         true},
        {"a sheet's rules changed",
         [](Document &d, Document &) { d.getElementById(u"st")->setInnerText(QStringLiteral("p {margin: 9px}")); },
         false},
        {"a text written again with the same words",
         [](Document &, Document &away) {
             Text *t = away.getElementById(u"e")->firstChild()->asText();
             // Builds a new string from the raw characters, so the text holds equal words in
             // separate storage; equal content must be enough.
             t->setData(QString(t->data().constData(), t->data().size()));
         },
         true},
        {"a text changed while away",
         [](Document &, Document &away) { away.getElementById(u"e")->firstChild()->asText()->appendData(QStringLiteral("!")); },
         false},
        {"an attribute written again with its own value",
         [](Document &, Document &away) {
             Element *b = away.getElementById(u"b");
             // The class value is the single character c, so this sets the same value through a
             // newly built string.
             b->setAttribute(QStringLiteral("class"), QString(b->getAttribute(QStringLiteral("class")).constData(), 1));
         },
         true},
        {"an attribute changed while away",
         [](Document &, Document &away) { away.getElementById(u"b")->setAttribute(QStringLiteral("class"), QStringLiteral("x")); },
         false},
        {"the body's style changed",
         [](Document &d, Document &) { d.body()->setAttribute(QStringLiteral("style"), QStringLiteral("margin: 30px")); },
         false},
        {"a paragraph moved within",
         [](Document &, Document &away) {
             Element *a = away.getElementById(u"a");
             // Appending a to its own parent moves it to the end, so the order changes and the
             // kept layout must not return.
             a->parentElement()->appendChild(a);
         },
         false},
        {"removed nodes freed", [](Document &d, Document &) { EXPECT_GT(d.releaseDetachedNodes(), 0); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HtmlView view;
        view.resize(300, 200);
        view.setHtml(html);
        Document *doc = view.document();
        const QList<QRectF> before = boxes(view);
        RenderedDocument *laidOut = view.rendered();
        auto away = Document::fromHtml(QStringLiteral("<div id=cover></div>"));
        Element *cover = away->getElementById(u"cover");

        // After keepLayout the view works with a new RenderedDocument, while the old one is held
        // aside for restoreLayout.
        view.keepLayout();
        EXPECT_NE(view.rendered(), laidOut);
        for (Node *n : doc->body()->childNodes())
            cover->appendChild(n);
        // Gives the view something to show and lay out while its content is away.
        doc->body()->appendChild(doc->createTextNode(QStringLiteral("margin text")));
        // Meanwhile the view shows what it holds now.
        EXPECT_GT(view.rendered()->layout().documentHeight(), 0);
        EXPECT_TRUE(doc->getElementsByTagName(u"p").isEmpty());
        // Takes out the margin text again before the content returns, so that in the unchanged
        // cases the tree is exactly as before.
        doc->body()->firstChild()->removeNode();
        c.meanwhile(*doc, *away);
        for (Node *n : cover->childNodes())
            doc->body()->appendChild(n);

        // rendered() returns the very object saved before keepLayout exactly when the kept layout
        // was taken back.
        EXPECT_EQ(view.restoreLayout(), c.restored);
        EXPECT_EQ(view.rendered() == laidOut, c.restored);
        // Whatever happened, the kept layout is gone after the first call, so a second call has
        // nothing to restore.
        EXPECT_FALSE(view.restoreLayout()); // taken back or dropped: once
        // Whichever layout it has describes the tree as it is.
        HtmlView fresh;
        fresh.resize(300, 200);
        fresh.setHtml(doc->toHtml());
        EXPECT_EQ(boxes(view), boxes(fresh));
        if (c.restored) {
            EXPECT_EQ(boxes(view), before);
        }
        // and it follows changes again
        doc->getElementById(u"a")->setAttribute(QStringLiteral("style"), QStringLiteral("height: 50px"));
        EXPECT_EQ(view.rendered()->layout().borderBox(doc->getElementById(u"a")).height(), 50);
    }
}

namespace {

// The tree as a kept layout must find it again: every node in order with
// its parent, name, attributes and text, a sheet by its text alone.
struct TreeCopy {
    // The document address, the identity of every node with its parent, and the texts; clones,
    // moves and a changed address all make copies differ.
    QUrl url;
    // Pairs of node and parent pointers in preorder, so a node moved elsewhere or swapped for a
    // copy changes the shape even when the markup is the same.
    std::vector<const void *> shape;
    // Element names with attribute names and values in list order, texts of other nodes, and a
    // sheet's whole text in place of its children.
    QStringList texts;
    explicit TreeCopy(const Document *doc) : url(doc->url())
    {
        for (const Node *n = doc->documentElement(); n;) {
            shape.push_back(n);
            shape.push_back(n->parentElement());
            if (const Element *e = n->asElement()) {
                texts << e->localName();
                for (const Attribute &a : e->attributes())
                    texts << a.name << a.value;
                if (e->hasTagName(QLatin1StringView("style"))) {
                    texts << e->textContent();
                    // A style element counts by its text alone, so its children are skipped and a
                    // rewritten text node with the same text compares equal.
                    n = n->nextSkippingChildren();
                    continue;
                }
            } else {
                texts << n->textContent();
            }
            n = n->nextInPreOrder();
        }
    }
    // Equal only when address, node identities with parents, and all texts match.
    bool operator==(const TreeCopy &o) const { return url == o.url && shape == o.shape && texts == o.texts; }
};

} // namespace

// The kept layout follows its nodes through other documents: what happens
// to them anywhere counts, and it comes back exactly when the tree is as
// it was.
TEST(ViewHtmlView, AKeptLayoutFollowsItsNodesIntoOtherDocuments)
{
    // The paragraph a has three attributes so that the order of its attributes can be changed; st
    // is the sheet the cases rewrite.
    const QString html = QStringLiteral(
        "<style id=st>p {margin: 4px}</style><p id=a title=t lang=en>first paragraph</p>"
        "<p id=b>second <b id=bold>bold</b></p><div id=d><p id=e>third</p></div>");
    auto boxes = [](HtmlView &v) {
        QList<QRectF> out;
        for (Element *e : v.document()->body()->getElementsByTagName(u"*"))
            out.append(v.rendered()->layout().borderBox(e));
        return out;
    };
    const QString longText = QStringLiteral("a text long enough to take several lines at the width of the view, "
                                            "so that the boxes show it");
    struct Meanwhile {
        // References to the view's document and to the test's unique_ptr, so a case can reset away
        // and the loop sees it gone.
        Document &doc;
        std::unique_ptr<Document> &away;
        Document &third;
        // The cover in away that holds the content while it is away.
        Element *cover;
        // Looks in away first, where the content normally is, then in the view's document for
        // cases that already brought it back; if away was reset only doc is searched.
        Element *byId(const char16_t *id) const
        {
            // the content is away, or back when the case brought it
            Element *e = away ? away->getElementById(id) : nullptr;
            return e ? e : doc.getElementById(id);
        }
        void bringBack() const
        {
            // The first child of the view's body is the margin text added before the case runs; it
            // goes before the content returns, so the body is as it was.
            doc.body()->firstChild()->removeNode();
            // Moves cover's children back as one run in their order.
            doc.body()->appendRun(cover->firstChild(), cover->lastChild());
        }
    };
    struct Case {
        const char *name;
        std::function<void(const Meanwhile &)> meanwhile;
        bool restored;
    };
    const Case cases[] = {
        {"nothing changed", [](const Meanwhile &) {}, true},
        {"a text changed and changed back",
         [&](const Meanwhile &m) {
             // Only the end state counts: the text is changed and then given its first words
             // again.
             Text *t = m.byId(u"e")->firstChild()->asText();
             t->setData(longText);
             t->setData(QStringLiteral("third"));
         },
         true},
        {"a text changed in a third document",
         [&](const Meanwhile &m) {
             // The text stays long after e returns to d, so the tree differs and the layout must
             // be dropped.
             Element *e = m.byId(u"e"), *d = m.byId(u"d");
             m.third.body()->appendChild(e);
             e->firstChild()->asText()->setData(longText);
             d->appendChild(e);
         },
         false},
        {"a paragraph through a third document and back",
         [](const Meanwhile &m) {
             Element *e = m.byId(u"e"), *d = m.byId(u"d");
             m.third.body()->appendChild(e);
             d->appendChild(e);
         },
         true},
        {"a paragraph's children changed in a third document and back",
         [&](const Meanwhile &m) {
             // b's next sibling is noted so b can return to its place in the cover after its
             // children were changed elsewhere.
             Element *b = m.byId(u"b");
             Node *next = b->nextSibling();
             m.third.body()->appendChild(b);
             b->appendChild(m.third.createTextNode(longText));
             m.cover->insertBefore(b, next);
             // Removing the text appended in the third document leaves b with its first children
             // again.
             b->lastChild()->removeNode();
         },
         true},
        {"a paragraph swapped for a copy of it",
         [](const Meanwhile &m) {
             Element *e = m.byId(u"e");
             // The copy has equal markup but new nodes, which TreeCopy tells apart by identity.
             e->replaceNode(e->cloneNode(true));
         },
         false},
        {"a deep copy of the content back instead of the content",
         [](const Meanwhile &m) {
             for (Node *n : m.cover->childNodes())
                 n->replaceNode(n->cloneNode(true));
         },
         false},
        {"a node added to a paragraph and taken out",
         [](const Meanwhile &m) {
             Element *b = m.byId(u"b");
             // A br inserted and removed at once leaves b as it was.
             b->insertBefore(m.away->createElement(QStringLiteral("br")), b->firstChild())->removeNode();
         },
         true},
        {"a paragraph moved and put back",
         [](const Meanwhile &m) {
             Element *a = m.byId(u"a");
             Node *next = a->nextSibling();
             m.byId(u"d")->appendChild(a);
             // a's grandparent is now the cover, so a goes back before the sibling it had.
             a->parentElement()->parentElement()->insertBefore(a, next);
         },
         true},
        {"an attribute taken out and set again",
         [](const Meanwhile &m) {
             Element *e = m.byId(u"e");
             e->removeAttribute(u"id");
             // e has only this attribute, so it comes back in the same place and the tree counts
             // as unchanged.
             e->setAttribute(QStringLiteral("id"), QStringLiteral("e"));
         },
         true},
        {"the first of two attributes taken out and set again",
         [](const Meanwhile &m) {
             Element *a = m.byId(u"a");
             // a has id, title and lang; title set again is expected to come back after lang, and
             // TreeCopy records attribute order, so the tree counts as changed.
             a->removeAttribute(u"title");
             a->setAttribute(QStringLiteral("title"), QStringLiteral("t"));
         },
         false},
        {"an attribute added and taken out",
         [](const Meanwhile &m) {
             Element *b = m.byId(u"bold");
             // A style attribute added and removed leaves bold's attributes as they were.
             b->setAttribute(QStringLiteral("style"), QStringLiteral("font-size: 30px"));
             b->removeAttribute(u"style");
         },
         true},
        {"a text moved into a sheet, changed there and back",
         [](const Meanwhile &m) {
             Element *e = m.byId(u"e");
             Node *t = e->firstChild();
             m.doc.getElementById(u"st")->appendChild(t);
             // The text comes back to e as x, so the tree is changed.
             t->asText()->setData(QStringLiteral("x"));
             e->appendChild(t);
         },
         false},
        {"a text moved into a sheet of its own, written through the sheet and back",
         [](const Meanwhile &m) {
             Element *e = m.byId(u"e");
             Node *t = e->firstChild();
             Element *sheet = m.doc.body()->appendChild(m.doc.createElement(QStringLiteral("style")))->asElement();
             sheet->appendChild(t);
             // Adding a rule through the sheet's object model writes the sheet's text anew while t
             // is its child; e gets t back afterwards and the case expects a changed tree.
             sheet->sheet()->addRule(QStringLiteral("b"), QStringLiteral("color: red"));
             (void)sheet->textContent();
             e->appendChild(t);
             sheet->removeNode();
         },
         false},
        {"the sheet's text changed and written back",
         [](const Meanwhile &m) {
             Element *st = m.doc.getElementById(u"st");
             const QString was = st->textContent();
             st->setInnerText(QStringLiteral("p {margin: 20px}"));
             // Only the final text counts; a sheet whose text ends as it was counts as unchanged.
             st->setInnerText(was);
         },
         true},
        {"the sheet's text node changed, then the sheet written back",
         [](const Meanwhile &m) {
             Element *st = m.doc.getElementById(u"st");
             const QString was = st->textContent();
             st->firstChild()->asText()->setData(QStringLiteral("p {margin: 20px}"));
             // Writing the sheet's text back replaces the changed node, so the sheet again holds
             // its first text.
             st->setInnerText(was);
         },
         true},
        {"a rule added to the sheet",
         [](const Meanwhile &m) { m.doc.getElementById(u"st")->sheet()->addRule(QStringLiteral("b"), QStringLiteral("color: red")); },
         false},
        {"a rule added to the sheet and taken out: the sheet writes its text anew",
         [](const Meanwhile &m) {
             StyleSheet *sheet = m.doc.getElementById(u"st")->sheet();
             // The regenerated text is not the source text the sheet was written with, so the tree
             // counts as changed even though the rules are the same.
             sheet->removeRule(sheet->addRule(QStringLiteral("b"), QStringLiteral("color: red")));
         },
         false},
        {"a rule added to the sheet and the sheet's text written back",
         [](const Meanwhile &m) {
             Element *st = m.doc.getElementById(u"st");
             const QString was = st->textContent();
             st->sheet()->addRule(QStringLiteral("b"), QStringLiteral("color: red"));
             // Writing the first text back undoes the added rule as far as the text goes, so the
             // tree is as it was.
             st->setInnerText(was);
         },
         true},
        {"the document's address changed",
         [](const Meanwhile &m) { m.doc.setUrl(QUrl(QStringLiteral("http://mirevo.invalid/other"))); },
         false},
        {"the away document frees nodes of its own",
         [](const Meanwhile &m) {
             // A div created and removed in away is freed; none of the view's nodes are among
             // them, so the kept layout stays valid.
             m.away->body()->appendChild(m.away->createElement(QStringLiteral("div")))->removeNode();
             EXPECT_GT(m.away->releaseDetachedNodes(), 0);
         },
         true},
        {"the away document frees a paragraph taken out there",
         [](const Meanwhile &m) {
             Element *b = m.byId(u"b");
             b->appendChild(m.away->createTextNode(QStringLiteral("!")))->removeNode();
             // b's removal from away's tree is what frees it, and the content comes back without
             // b.
             b->removeNode();
             EXPECT_GT(m.away->releaseDetachedNodes(), 0);
         },
         false},
        {"the away document loaded anew while it holds the content",
         [](const Meanwhile &m) { m.away->load(QStringLiteral("<p>other</p>")); },
         true},
        {"the away document gone once the content is back",
         [](const Meanwhile &m) {
             // The content is home before away is destroyed, so nothing of it is lost.
             m.bringBack();
             m.away.reset();
         },
         true},
        {"the away document gone with the content",
         [](const Meanwhile &m) {
             // Removes the margin text first, then destroys away with the content still inside it;
             // the check before restoring skips the bring-back because away is null.
             m.doc.body()->firstChild()->removeNode();
             m.away.reset();
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HtmlView view;
        view.resize(300, 200);
        view.setHtml(html);
        Document *doc = view.document();
        const QList<QRectF> before = boxes(view);
        // The snapshot of the tree before any move; each case's expected result is checked against
        // a comparison with it.
        const TreeCopy was(doc);
        auto away = Document::fromHtml(QStringLiteral("<div id=cover></div>"));
        auto third = Document::fromHtml(QString());
        Element *cover = away->getElementById(u"cover");

        // the content goes away as one run; other content meanwhile
        view.keepLayout();
        // The body's whole content moves as one run from its first to its last child; appendRun
        // reports whether the move was made.
        ASSERT_TRUE(cover->appendRun(doc->body()->firstChild(), doc->body()->lastChild()));
        doc->body()->appendChild(doc->createTextNode(QStringLiteral("margin text")));
        EXPECT_GT(view.rendered()->layout().documentHeight(), 0);
        const Meanwhile m{*doc, away, *third, cover};
        c.meanwhile(m);
        // Brings the content back unless the case did so already or destroyed away.
        if (away && cover->firstChild())
            m.bringBack();

        // the table says what a comparison of the whole trees says
        EXPECT_EQ(TreeCopy(doc) == was, c.restored);
        EXPECT_EQ(view.restoreLayout(), c.restored);
        HtmlView fresh;
        fresh.resize(300, 200);
        fresh.setHtml(doc->toHtml());
        EXPECT_EQ(boxes(view), boxes(fresh));
        if (c.restored) {
            EXPECT_EQ(boxes(view), before);
        }
    }
}

namespace {

// The header editor's two views: the pages' view, whose body holds the
// content, and a margin view, whose FONT cover takes the content in.
const QString kSheet = QStringLiteral("p {margin: 4px} td {padding: 2px; border: 1px solid} li {margin-left: 10px}");
// The content of the pages: a wrapping paragraph, a nested block with bold text and an image, a
// table, a list, and a right-to-left paragraph with mixed text.
const QString kContent = QStringLiteral(
    "<p id=a>a paragraph long enough to wrap onto a second line of the view at its width</p>\n"
    "<div id=d><p id=e>inside a block, <b>bold</b> words and more words to wrap them</p><p>second <img src=pic.png></p></div>\n"
    "<table id=t><tr><td>cell one</td><td>cell two with several words in it</td></tr></table>\n"
    "<ul id=l><li>first item</li><li>second item</li></ul>\n"
    "<p id=h dir=rtl>\u078B\u07A8\u0788\u07AC\u0780\u07A8 \u0784\u07A6\u0790\u07B0 \u078B\u07A8\u0788\u07AC\u0780\u07A8 "
    "\u0784\u07A6\u0790\u07B0 \u078B\u07A8\u0788\u07AC\u0780\u07A8 \u0784\u07A6\u0790\u07B0 \u078B\u07A8\u0788\u07AC\u0780\u07A8 "
    "and English words \u0784\u07A6\u0790\u07B0 \u078B\u07A8\u0788\u07AC\u0780\u07A8</p>\n");
// The margin document's body: a full-size white absolute div stacked above, and an empty FONT that
// receives the content.
const QString kCover = QStringLiteral(
    "<div id=alphacover style='position:absolute; width:100%; height:100%; z-index:2; background-color:#fff'></div>"
    "<font id=margincover></font>");
// The shared sheet in a style element with id master, which some cases rewrite.
const QString kSheets = QStringLiteral("<style id=master>%1</style>").arg(kSheet);

// Prefixes the optional doctype and fills head, body attributes and body; bodyAttrs must start
// with a space, as in " class=page".
QString docHtml(const QString &head, const QString &body, const QString &bodyAttrs = {}, const QString &doctype = {})
{
    return doctype + QStringLiteral("<html><head>%1</head><body%2>%3</body></html>").arg(head, bodyAttrs, body);
}

// A hidden view lays out at its size once told of it.
void sizeView(HtmlView &view, QSize size)
{
    // A hidden widget gets no resize event from resize alone, so one is sent by hand with the old
    // size for the view to lay out at the new size.
    const QSize old = view.size();
    view.resize(size);
    QResizeEvent e(size, old);
    QCoreApplication::sendEvent(&view, &e);
}

QImage picture(HtmlView &view, QSize size)
{
    // A zero-size document still gives a 1 by 1 image, so comparing pictures never works on null
    // images.
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Paints the given area onto the white image through the view's render, so two views can be
    // compared pixel by pixel.
    view.render(&p, QRectF(QPointF(), size), true);
    return img;
}

// The view laid out as a fresh view of its document is: boxes, lines,
// styles and pixels.
void expectAsFresh(HtmlView &view, const char *when)
{
    // The reference view gets the same size, provider and address, so relative sources such as
    // pic.png resolve and load as they do for the view under test.
    SCOPED_TRACE(when);
    HtmlView fresh;
    sizeView(fresh, view.size());
    fresh.setResourceProvider(view.resourceProvider());
    fresh.setHtml(view.document()->toHtml(), view.document()->url());
    layout::DocumentLayout &dl = view.rendered()->layout(), &fl = fresh.rendered()->layout();
    EXPECT_EQ(dl.viewportSize(), fl.viewportSize());
    EXPECT_EQ(layout::dumpLayout(dl).toStdString(), layout::dumpLayout(fl).toStdString());
    test::expectSameBoxes(dl.viewportBox(), fl.viewportBox(), QStringLiteral("viewport"));
    // The pictures cover the fresh layout rounded up, e.g. a document of 300 by 412.3 is compared
    // as 300 by 413 pixels.
    const QSize size(qCeil(fl.documentWidth()), qCeil(fl.documentHeight()));
    EXPECT_TRUE(picture(view, size) == picture(fresh, size)) << "the pictures differ";
}

// The shaped texts of the paragraphs in a box's subtree.
void textsIn(const layout::LayoutBox *box, std::vector<std::shared_ptr<QTextLayout>> &out)
{
    // Depth-first over the box tree: a box with inline content adds its shared text layout, then
    // each child is visited, so the list follows tree order.
    if (box->inlines && box->inlines->sharedLayout)
        out.push_back(box->inlines->sharedLayout);
    box->forEachChild([&out](const layout::LayoutBox *c) { textsIn(c, out); });
}

// An element's box as a layout had it, with the shaped texts inside it
// held weakly: no box or text built afresh can take their places in memory
// while they are held, so a box is the same only when it and all those
// texts are.
struct BoxWas
{
    // The box pointer as it was; only compared, never followed.
    const layout::LayoutBox *box = nullptr;
    // Weak references do not keep a text alive, so a text rebuilt since the snapshot leaves its
    // entry expired.
    std::vector<std::weak_ptr<QTextLayout>> texts;

    BoxWas() = default;
    // Takes every shaped text in the box's subtree at the moment of the snapshot.
    explicit BoxWas(const layout::LayoutBox *b) : box(b)
    {
        std::vector<std::shared_ptr<QTextLayout>> now;
        textsIn(b, now);
        texts.assign(now.begin(), now.end());
    }
    // Same only when b is the very box recorded and the texts now in its subtree are the same
    // objects in the same order and number. For example, a paragraph shaped again after an edit
    // holds a new QTextLayout, so the old weak entry is expired or differs and the result is
    // false.
    bool sameAs(const layout::LayoutBox *b) const
    {
        if (b != box)
            return false;
        std::vector<std::shared_ptr<QTextLayout>> now;
        textsIn(b, now);
        return std::equal(now.begin(), now.end(), texts.begin(), texts.end(),
                          [](const auto &n, const auto &was) { return !was.expired() && n == was.lock(); });
    }
};

// The boxes of the elements under container, by element.
QHash<const Element *, BoxWas> boxesUnder(HtmlView &view, const Element *container)
{
    // Elements without a box in the current layout are left out, so only boxes that exist now can
    // be checked later.
    QHash<const Element *, BoxWas> out;
    for (const Element *e : container->getElementsByTagName(u"*"))
        if (const layout::LayoutBox *b = view.rendered()->layout().boxFor(e))
            out.insert(e, BoxWas(b));
    return out;
}

// The id of the child of container that e is or stands below.
QString topId(const Element *e, const Element *container)
{
    // e must lie below container, since the walk only stops at a child of it; e.g. the B inside
    // p#e inside div#d gives d.
    while (e->parentElement() != container)
        e = e->parentElement();
    return e->id();
}

// Moves container's children to the end of cover, in one run.
void moveContent(Element *container, Element *cover)
{
    // Takes the whole run from the first to the last child, so the children keep their order and
    // arrive after anything cover already holds.
    ASSERT_TRUE(cover->appendRun(container->firstChild(), container->lastChild()));
}

} // namespace

// Opening the header editor: the content moves from the pages' body into
// the margin view's cover, which takes over the layout the pages' view set
// aside when the content comes out there in the same styles, each block
// whose new parent passes on other styles built afresh. Whichever way,
// the margin view then shows the content as a fresh layout would.
TEST(ViewHtmlView, AMovedContentsLayoutIsTakenOverOnlyWhereItComesOutTheSame)
{
    enum Outcome {
        // The margin view takes over the pages' kept layout.
        Adopted,
        Refused,     // the pages' view keeps its layout aside: it comes back with the content
        RefusedLost, // and the pages' layout does not come back either
        Either,      // not laid out since the last change when set aside: as fresh, whichever way
    };
    // The ids of all top-level blocks of kContent, for cases where every block is rebuilt.
    const QStringList all = {QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("l"), QStringLiteral("h")};
    const QString standards = QStringLiteral("<!DOCTYPE html>");
    // Floats, an absolutely placed box and loose text between the blocks, where the boxes built
    // around the moved blocks differ.
    const QString mixed = QStringLiteral(
        "<p id=a>a paragraph long enough to wrap onto a second line of the view at its width</p>"
        "<div id=f style='float:left; width:60px'>a float of words</div>loose words between blocks\n"
        "<div id=d><p id=e>inside a block, <b>bold</b> words</p></div>"
        "<div id=x style='position:absolute; top:5px; left:150px; width:80px'>placed box</div>"
        "<table id=t><tr><td>cell one</td><td>cell two</td></tr></table>");
    // Relative, absolute and floated boxes nested inside top-level blocks, whose places depend on
    // those blocks.
    const QString placedInside = QStringLiteral(
        "<div id=r style='position:relative'><p>a block placed relative to its place</p>"
        "<div style='position:absolute; top:0; right:0; width:50px'>inside</div></div>"
        "<div id=s><div style='float:right; width:40px'>a float</div><p>a static block beside a float, long enough to wrap "
        "beside it</p><div style='position:absolute; left:100px; top:50px; z-index:3'>placed from the page</div></div>"
        "<p id=a>a paragraph after them</p>");
    // The usual sheets followed by one extra sheet holding the given rule.
    auto withRule = [&](const char *rule) { return kSheets + QStringLiteral("<style>%1</style>").arg(QString::fromLatin1(rule)); };
    struct Case {
        const char *name;
        // Empty strings select the usual pages or margin document chosen in the loop.
        QString from = {}; // the pages' document; empty: the usual one
        QString to = {};   // the margin document; empty: the usual one
        Outcome outcome = Adopted;
        // These blocks count as taken over by the view but must show new boxes, because the cover
        // passes on other inherited styles.
        QStringList rebuilt = {}; // ids of the content's children built afresh though adopted
        std::function<void(Document &pages, Document &margin)> before = {};    // after a pass, before the keeping
        std::function<void(Document &pages, Document &margin)> meanwhile = {}; // after the move
        // When false the pages' view never calls keepLayout, so there is nothing to take over.
        bool keep = true;
        // When true the margin view gets a provider of its own, which refuses adoption.
        bool ownProvider = false;
        // Same folder as the pages' address by default, so relative sources resolve to the same
        // addresses.
        const char *toUrl = "http://mirevo.invalid/docs/margin.htm";
        // The margin view's width; the pages' view is always 300 wide.
        int toWidth = 300;
    };
    const Case cases[] = {
        {.name = "the same sheets"},
        {.name = "the same sheets written otherwise",
         .to = docHtml(QStringLiteral("<style>p{margin:4px}\ntd{padding:2px;border:1px solid}li{margin-left:10px}</style>"), kCover)},
        {.name = "a second sheet in the margin only", .to = docHtml(withRule("b {color: red}"), kCover), .outcome = Refused},
        {.name = "the sheets in another order",
         .from = docHtml(kSheets + QStringLiteral("<style>p {color: red}</style><style>p {color: blue}</style>"), kContent),
         .to = docHtml(kSheets + QStringLiteral("<style>p {color: blue}</style><style>p {color: red}</style>"), kCover),
         .outcome = Refused},
        {.name = "the sheets swapped between the documents after the pages' was kept",
         .to = docHtml(QStringLiteral("<style id=master>p {margin: 0}</style>"), kCover),
         .meanwhile =
             [](Document &pages, Document &margin) {
                 Element *mine = pages.getElementById(u"master"), *theirs = margin.getElementById(u"master");
                 const QString rules = mine->textContent();
                 mine->setInnerText(theirs->textContent());
                 theirs->setInnerText(rules);
             }},
        {.name = "the pages' sheet changed after it was kept, the margin's alike",
         .to = docHtml(QStringLiteral("<style id=master>p {margin: 0}</style>"), kCover),
         .outcome = RefusedLost,
         .meanwhile =
             [](Document &pages, Document &) { pages.getElementById(u"master")->setInnerText(QStringLiteral("p {margin: 0}")); }},
        {.name = "a rule on the body's children",
         .from = docHtml(withRule("body > p {color: red}"), kContent),
         .to = docHtml(withRule("body > p {color: red}"), kCover),
         .outcome = Refused},
        {.name = "a rule on paragraphs in a FONT",
         .from = docHtml(withRule("font p {color: red}"), kContent),
         .to = docHtml(withRule("font p {color: red}"), kCover),
         .outcome = Refused},
        {.name = "a rule on paragraphs below anything",
         .from = docHtml(withRule("* p {color: red}"), kContent),
         .to = docHtml(withRule("* p {color: red}"), kCover),
         .outcome = Refused},
        {.name = "a rule on paragraphs below a class the pages' body has",
         .from = docHtml(withRule(".page p {color: red}"), kContent, QStringLiteral(" class=page")),
         .to = docHtml(withRule(".page p {color: red}"), kCover),
         .outcome = Refused},
        {.name = "a rule on paragraphs in a DIV, inside the content alone",
         .from = docHtml(withRule("div p {color: red}"), kContent),
         .to = docHtml(withRule("div p {color: red}"), kCover)},
        {.name = "standards mode in the margin only", .to = docHtml(kSheets, kCover, {}, standards), .outcome = Refused},
        {.name = "both in standards mode",
         .from = docHtml(kSheets, kContent, {}, standards),
         .to = docHtml(kSheets, kCover, {}, standards)},
        {.name = "the margin's body in a bigger font",
         .to = docHtml(kSheets, kCover, QStringLiteral(" style='font-size: 20px'")),
         .rebuilt = all},
        {.name = "the margin's body in another colour",
         .to = docHtml(kSheets, kCover, QStringLiteral(" style='color: #336'")),
         .rebuilt = all},
        {.name = "the cover in a block that centres blocks",
         .to = docHtml(kSheets,
                       QStringLiteral("<div id=alphacover style='position:absolute'></div>"
                                      "<div align=center><font id=margincover></font></div>")),
         .rebuilt = all},
        {.name = "the cover with a background colour",
         .to = docHtml(kSheets,
                       QStringLiteral("<div id=alphacover style='position:absolute'></div>"
                                      "<font id=margincover style='background-color: #ff8'></font>")),
         .rebuilt = all},
        {.name = "the margin's body with other margins", .to = docHtml(kSheets, kCover, QStringLiteral(" style='margin: 30px 5px'"))},
        {.name = "the margin view narrower", .toWidth = 200},
        {.name = "floats, a placed box and loose text among the blocks",
         .from = docHtml(kSheets, mixed),
         .rebuilt = {QStringLiteral("f"), QStringLiteral("x")}},
        {.name = "positioned boxes and floats inside the blocks", .from = docHtml(kSheets, placedInside)},
        {.name = "a sheet among the content", .from = docHtml(kSheets, kContent + QStringLiteral("<style>li {color: #060}</style>"))},
        {.name = "both right to left",
         .from = docHtml(kSheets, kContent, QStringLiteral(" dir=rtl")),
         .to = docHtml(kSheets, kCover, QStringLiteral(" dir=rtl"))},
        {.name = "right to left in the pages only", .from = docHtml(kSheets, kContent, QStringLiteral(" dir=rtl")), .outcome = Either},
        {.name = "the cover inside a list",
         .to = docHtml(kSheets,
                       QStringLiteral("<div id=alphacover style='position:absolute'></div><ul><li><font id=margincover></font></li></ul>")),
         .outcome = Either},
        {.name = "the margin in another file of the same folder", .toUrl = "http://mirevo.invalid/docs/other.htm"},
        {.name = "the margin in another folder", .outcome = Refused, .toUrl = "http://mirevo.invalid/elsewhere/margin.htm"},
        {.name = "the margin with a resource provider of its own", .outcome = Refused, .ownProvider = true},
        {.name = "a text changed after the move",
         .outcome = RefusedLost,
         .meanwhile = [](Document &, Document &margin) { margin.getElementById(u"e")->firstChild()->asText()->appendData(QStringLiteral("!")); }},
        {.name = "a paragraph more in the cover",
         .outcome = RefusedLost,
         .meanwhile =
             [](Document &, Document &margin) {
                 Element *p = margin.createElement(QStringLiteral("p"));
                 p->setInnerText(QStringLiteral("margin note"));
                 margin.getElementById(u"margincover")->appendChild(p);
             }},
        {.name = "a sheet added to both just before the pages were set aside",
         .outcome = Either,
         .before =
             [](Document &pages, Document &margin) {
                 for (Document *doc : {&pages, &margin}) {
                     Element *sheet = doc->createElement(QStringLiteral("style"));
                     sheet->setInnerText(QStringLiteral("p {color: red; margin: 9px}"));
                     doc->head()->appendChild(sheet);
                 }
             }},
        {.name = "a text changed just before the pages were set aside",
         .outcome = Either,
         .before =
             [](Document &pages, Document &) {
                 pages.getElementById(u"e")->firstChild()->asText()->appendData(QStringLiteral(" and words enough for another line"));
             }},
        {.name = "a block's style changed just before the pages were set aside",
         .outcome = Either,
         .before =
             [](Document &pages, Document &) {
                 pages.getElementById(u"a")->setAttribute(QStringLiteral("style"), QStringLiteral("margin-left: 40px"));
             }},
        {.name = "the pages' view never set its layout aside", .outcome = RefusedLost, .keep = false},
        {.name = "the pages' kept layout dropped: its document freed nodes",
         .outcome = RefusedLost,
         .meanwhile =
             [](Document &pages, Document &) {
                 pages.body()->appendChild(pages.createElement(QStringLiteral("div")))->removeNode();
                 EXPECT_GT(pages.releaseDetachedNodes(), 0);
             }},
    };
    // Both default documents share kSheets, so by default they match in styles.
    const QString page = docHtml(kSheets, kContent), margin = docHtml(kSheets, kCover);
    auto provider = std::make_shared<MapProvider>();
    // The address the relative pic.png of kContent resolves to from the docs folder.
    provider->add(QStringLiteral("http://mirevo.invalid/docs/pic.png"), pngBytes(QSize(30, 20), Qt::red), QStringLiteral("image/png"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HtmlView pages;
        // Both views are sized through resize events, since they are never shown.
        sizeView(pages, QSize(300, 200));
        pages.setResourceProvider(provider);
        pages.setHtml(c.from.isEmpty() ? page : c.from, QUrl(QStringLiteral("http://mirevo.invalid/docs/page.htm")));
        HtmlView dimmed;
        sizeView(dimmed, QSize(c.toWidth, 200));
        dimmed.setResourceProvider(c.ownProvider ? std::make_shared<MapProvider>() : provider);
        dimmed.setHtml(c.to.isEmpty() ? margin : c.to, QUrl(QString::fromLatin1(c.toUrl)));

        Element *body = pages.document()->body();
        Element *cover = dimmed.document()->getElementById(u"margincover");
        ASSERT_TRUE(cover);
        // Snapshot of the pages' boxes before any hook runs, so changes made by before count
        // against them.
        const auto was = boxesUnder(pages, body);
        ASSERT_FALSE(was.isEmpty());
        if (c.before)
            c.before(*pages.document(), *dimmed.document());
        if (c.keep)
            pages.keepLayout(body);
        moveContent(body, cover);
        if (c.meanwhile)
            c.meanwhile(*pages.document(), *dimmed.document());

        // The margin view is told the donor, the old container and the new one; the result says
        // whether it took the kept layout over.
        const bool adopted = dimmed.adoptLayout(&pages, body, cover);
        if (c.outcome != Either) {
            EXPECT_EQ(adopted, c.outcome == Adopted);
        }
        // Taken over or refused, the kept layout is no longer available for adoption.
        EXPECT_FALSE(dimmed.adoptLayout(&pages, body, cover)) << "taken over or refused: once";
        expectAsFresh(dimmed, "taken over or built");
        // Adopted: the boxes of the blocks whose styles hold, down to the
        // last cell; none kept where the layout was refused.
        for (auto it = was.cbegin(); it != was.cend() && c.outcome != Either; ++it) {
            // A box counts as taken over only in an adopted case and only when its top-level block
            // is not among the rebuilt. For example, with rebuilt set to all, the B inside p#e
            // under div#d has top d and must have a new box; Either cases skip this check.
            const QString top = topId(it.key(), cover);
            const bool takenOver = c.outcome == Adopted && !c.rebuilt.contains(top);
            EXPECT_EQ(it.value().sameAs(dimmed.rendered()->layout().boxFor(it.key())), takenOver)
                << "box of " << it.key()->localName().toStdString() << " in " << top.toStdString();
        }
        // The pages' view now shows an empty body and must match a fresh layout of it.
        expectAsFresh(pages, "the pages' view meanwhile");

        // The content comes back: the pages' kept layout with it when it
        // was neither taken over nor lost, and the margin shows the rest.
        moveContent(cover, body);
        // The pages get their layout back only when the margin refused it without losing it, or in
        // an undecided case when nothing was adopted.
        EXPECT_EQ(pages.restoreLayout(), c.outcome == Refused || (c.outcome == Either && !adopted));
        expectAsFresh(pages, "the content back");
        expectAsFresh(dimmed, "the content gone");
    }
}

// The header editor opened and closed again and again: the content's
// layout goes back and forth between the views, the same boxes each
// time, and follows edits made in between as a fresh layout does.
TEST(ViewHtmlView, AnAdoptedLayoutGoesBackAndForthAndFollowsEdits)
{
    // Both views share one provider, size and folder and the same sheets, so every adoption is
    // expected to succeed.
    const QString page = docHtml(kSheets, kContent), margin = docHtml(kSheets, kCover);
    auto provider = std::make_shared<MapProvider>();
    auto pages = std::make_unique<HtmlView>(), dimmed = std::make_unique<HtmlView>();
    for (HtmlView *v : {pages.get(), dimmed.get()}) {
        sizeView(*v, QSize(300, 200));
        v->setResourceProvider(provider);
    }
    pages->setHtml(page, QUrl(QStringLiteral("http://mirevo.invalid/docs/page.htm")));
    dimmed->setHtml(margin, QUrl(QStringLiteral("http://mirevo.invalid/docs/margin.htm")));
    Element *body = pages->document()->body();
    Element *cover = dimmed->document()->getElementById(u"margincover");
    Element *a = pages->document()->getElementById(u"a");
    Element *d = pages->document()->getElementById(u"d");
    // Element pointers taken once; they move with the content, so the edits reach them in
    // whichever view holds the content at that step.
    Element *e = pages->document()->getElementById(u"e");

    // One edit after each move; the content's own nodes all along.
    const std::function<void(Document &)> edits[] = {
        [&](Document &doc) {
            Element *p = doc.createElement(QStringLiteral("p"));
            p->setInnerText(QStringLiteral("a paragraph put in between, long enough to take two lines here"));
            // Inserts a new paragraph before d in whichever container holds the content at this
            // step.
            a->parentNode()->insertBefore(p, d);
        },
        [&](Document &) { e->firstChild()->asText()->appendData(QStringLiteral(" and a few more words at the end")); },
        [&](Document &) { a->setAttribute(QStringLiteral("style"), QStringLiteral("margin-left: 40px; color: green")); },
        [&](Document &) { d->removeNode(); },
    };
    // Step 0 moves from the pages to the margin, step 1 back, and so on; after four steps the
    // pages hold the content again.
    HtmlView *from = pages.get(), *to = dimmed.get();
    Element *oldContainer = body, *newContainer = cover;
    for (size_t step = 0; step < std::size(edits); ++step) {
        SCOPED_TRACE(step);
        // Boxes recorded before the move; since styles match, every one must be the box the other
        // view now uses.
        const auto was = boxesUnder(*from, oldContainer);
        from->keepLayout(oldContainer);
        moveContent(oldContainer, newContainer);
        // The content moves, then the receiving view takes over the layout that the other view set
        // aside.
        ASSERT_TRUE(to->adoptLayout(from, oldContainer, newContainer));
        expectAsFresh(*to, "adopted");
        for (auto it = was.cbegin(); it != was.cend(); ++it)
            EXPECT_TRUE(it.value().sameAs(to->rendered()->layout().boxFor(it.key()))) << it.key()->localName().toStdString();
        // Each edit runs after the adoption, so the next step hands over a layout that already
        // includes it.
        edits[step](*to->document());
        expectAsFresh(*to, "edited");
        // Direction turns each step, so the view that just adopted the layout is the one that
        // keeps it next.
        std::swap(from, to);
        std::swap(oldContainer, newContainer);
    }

    // The view the content left closes; the adopted boxes live on.
    const auto was = boxesUnder(*from, oldContainer);
    from->keepLayout(oldContainer);
    moveContent(oldContainer, newContainer);
    ASSERT_TRUE(to->adoptLayout(from, oldContainer, newContainer));
    (from == pages.get() ? pages : dimmed).reset();
    // The pages' view is destroyed right after handing the content over; the adopted boxes must
    // outlive it unchanged.
    for (auto it = was.cbegin(); it != was.cend(); ++it)
        EXPECT_TRUE(it.value().sameAs(to->rendered()->layout().boxFor(it.key())));
    // a now lives in the margin view's cover; an edit there shows the adopted layout still follows
    // changes once the donor view is gone.
    a->firstChild()->asText()->appendData(QStringLiteral(" once the other view is gone"));
    expectAsFresh(*to, "the other view gone");
}
