#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/layout/LayoutDump.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"

#include <gtest/gtest.h>

#include <functional>

#include <QBuffer>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace mirevo::engine;

namespace {

// Serves a fixed set of addresses and counts what it was asked.
class MapProvider : public ResourceProvider
{
public:
    QHash<QString, Resource> pages;
    QStringList asked;

    Resource fetch(const QUrl &url) override
    {
        asked << url.toString();
        return pages.value(url.toString());
    }
    void add(const QString &url, const QByteArray &data, const QString &mime)
    {
        pages.insert(url, Resource{true, data, mime});
    }
};

QByteArray pngBytes(QSize size, QColor color)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return data;
}

} // namespace

TEST(ViewHtmlView, LoadsThroughItsProviderAndCompletesAtOnce)
{
    auto provider = std::make_shared<MapProvider>();
    provider->add(QStringLiteral("http://mirevo.invalid/docstreams/1"),
                  QByteArray("<html><body><p id=p>stream one \xde\x8b\xde\xa8</p><img id=i src='/resources/3.png'></body></html>"),
                  QStringLiteral("text/html; charset=utf-8"));
    provider->add(QStringLiteral("http://mirevo.invalid/resources/3.png"), pngBytes(QSize(30, 20), Qt::red),
                  QStringLiteral("image/png"));
    HtmlView view;
    view.resize(400, 300);
    view.setResourceProvider(provider);
    QSignalSpy complete(&view, &HtmlView::documentComplete);
    EXPECT_TRUE(view.navigate(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/1"))));
    EXPECT_EQ(view.readyState(), HtmlView::Complete);
    ASSERT_EQ(complete.count(), 1);
    EXPECT_EQ(view.document()->getElementById(u"p")->innerText(), QString::fromUtf8("stream one \xde\x8b\xde\xa8"));
    // the picture's relative address is resolved and fetched through the same provider
    Element *img = view.document()->getElementById(u"i");
    EXPECT_EQ(view.rendered()->offsetWidth(img), 30);
    EXPECT_EQ(view.rendered()->offsetHeight(img), 20);
    EXPECT_TRUE(provider->asked.contains(QStringLiteral("http://mirevo.invalid/resources/3.png")));
}

TEST(ViewHtmlView, UnansweredAddressesStayEmptyAndOtherViewsCannotReachAProvider)
{
    auto provider = std::make_shared<MapProvider>();
    provider->add(QStringLiteral("http://mirevo.invalid/docstreams/2"), QByteArray("<p>mine</p>"),
                  QStringLiteral("text/html"));
    HtmlView own, other;
    own.setResourceProvider(provider);
    EXPECT_TRUE(own.navigate(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/2"))));
    EXPECT_FALSE(other.navigate(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/2"))));
    EXPECT_EQ(other.readyState(), HtmlView::Complete);
    EXPECT_TRUE(other.document()->body()->innerHTML().isEmpty());
    EXPECT_FALSE(own.navigate(QUrl(QStringLiteral("http://example.com/"))));
    EXPECT_TRUE(own.navigate(QUrl(QStringLiteral("about:blank"))));
    EXPECT_TRUE(own.document()->body()->innerHTML().isEmpty());
}

TEST(ViewHtmlView, DecodesWindows1252AndTheMetaCharset)
{
    HtmlView view;
    view.loadFromData(QByteArray("<html><head><meta http-equiv=Content-Type content='text/html; charset=windows-1252'>"
                                 "</head><body><p id=p>caf\xe9 \x93quoted\x94</p></body></html>"));
    EXPECT_EQ(view.document()->getElementById(u"p")->innerText(),
              QString::fromUtf8("caf\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d"));
}

TEST(ViewHtmlView, MovesToAnotherParentWithoutReloading)
{
    QWidget first, second;
    auto *view = new HtmlView(&first);
    view->setHtml(QStringLiteral("<p id=p>kept</p>"));
    Document *doc = view->document();
    QSignalSpy complete(view, &HtmlView::documentComplete);
    view->setParent(&second);
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->document(), doc);
    EXPECT_EQ(complete.count(), 0);
    EXPECT_EQ(doc->getElementById(u"p")->innerText(), QStringLiteral("kept"));
}

TEST(ViewHtmlView, MouseAndScrollSignalsNameTheElement)
{
    HtmlView view;
    view.resize(300, 200);
    view.setHtml(QStringLiteral("<body style='margin:0'><p id=p style='margin:0;font-size:30px'>click <b id=b>here</b></p>"
                                "<div style='height:2000px'></div></body>"));
    view.show();
    QCoreApplication::processEvents();
    Element *b = view.document()->getElementById(u"b");
    const QPoint at = view.rendered()->getBoundingClientRect(b).center().toPoint();

    QSignalSpy clicked(&view, &HtmlView::clicked);
    QSignalSpy down(&view, &HtmlView::mouseDown);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<Element *>(), b);
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][0].value<Element *>(), b);

    QSignalSpy menu(&view, &HtmlView::contextMenuRequested);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &ev);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].value<Element *>(), b);
    EXPECT_EQ(menu[0][1].toPoint(), view.viewport()->mapToGlobal(at));

    QSignalSpy scrolled(&view, &HtmlView::scrolled);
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
    view.setHtml(QStringLiteral("<body style='margin:0'><div id=huge style='line-height:99999999999'>x</div><p id=end>end</p></body>"));
    view.show();
    QCoreApplication::processEvents();
    Element *body = view.document()->body(), *huge = view.document()->getElementById(u"huge");
    const int height = view.rendered()->offsetHeight(huge);
    EXPECT_GT(height, 1000000);
    EXPECT_GE(view.rendered()->scrollHeight(body), height);
    EXPECT_GE(view.rendered()->offsetTop(view.document()->getElementById(u"end")), height);
    EXPECT_GE(view.verticalScrollBar()->maximum(), height - 200);
    view.scrollRectIntoView(QRectF(0, 5e9, 10, 10), true);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

TEST(ViewHtmlView, WatchedElementReportsItsResize)
{
    HtmlView view;
    view.resize(300, 200);
    view.setHtml(QStringLiteral("<div id=cover><p>one</p></div>"));
    Element *cover = view.document()->getElementById(u"cover");
    view.watchResize(cover);
    QSignalSpy resized(&view, &HtmlView::elementResized);
    cover->insertAdjacentHTML(u"beforeEnd", QStringLiteral("<p>two</p>"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return resized.count() == 1; }, 5000)) << resized.count();
    EXPECT_EQ(resized[0][0].value<Element *>(), cover);
}

TEST(ViewHtmlView, RefreshCanBeCancelled)
{
    auto provider = std::make_shared<MapProvider>();
    provider->add(QStringLiteral("http://mirevo.invalid/docstreams/5"), QByteArray("<p id=p>page</p>"),
                  QStringLiteral("text/html"));
    HtmlView view;
    view.setResourceProvider(provider);
    view.navigate(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/5")));
    Document *doc = view.document();
    QObject::connect(&view, &HtmlView::refreshRequested, [](bool *cancel) { *cancel = true; });
    QTest::keyClick(&view, Qt::Key_F5);
    EXPECT_EQ(view.document(), doc);
    EXPECT_EQ(provider->asked.size(), 1);
}

TEST(ViewHtmlView, CursorFollowsTheStyleUnderTheMouse)
{
    HtmlView view;
    view.resize(300, 200);
    view.setHtml(QStringLiteral("<body style='margin:0'><div id=d style='cursor:col-resize;height:50px'></div></body>"));
    view.show();
    QTest::mouseMove(view.viewport(), QPoint(20, 20));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(view.viewport(), QPoint(20, 120));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

// Content moved from a view that keeps its layout into another document is
// laid out there as a fresh layout of it would be, whether the donor's
// measures fit (the same styles) or not (other styles there).
TEST(ViewHtmlView, ContentLaidOutWithADonorAsAFreshLayout)
{
    const QString sheet = QStringLiteral("p {margin: 4px} td {padding: 2px; border: 1px solid}");
    const QString content = QStringLiteral(
        "<p id=a>a paragraph long enough to wrap onto a second line of the view at its width</p>"
        "<table><tr><td>first cell with several words</td><td><p>a cell</p><p>of two paragraphs, "
        "one long</p></td></tr><tr><td colspan=2>a row of one cell <b>in bold</b> and plain</td></tr></table>"
        "<table style='width:50%'><tr><td>narrow table, wrapping words</td><td>x</td></tr></table>");
    const char *awaySheets[] = {"", "td {font-size: 20px}"};
    for (const char *away : awaySheets) {
        SCOPED_TRACE(away);
        HtmlView page;
        page.resize(300, 200);
        page.setHtml(QStringLiteral("<style>%1</style>").arg(sheet) + content);
        EXPECT_GT(page.rendered()->layout().documentHeight(), 0);
        page.keepLayout();

        HtmlView dimmed;
        dimmed.resize(300, 200);
        dimmed.setHtml(QStringLiteral("<style>%1</style><style>%2</style><div id=cover></div>")
                           .arg(sheet, QString::fromLatin1(away)));
        Element *cover = dimmed.document()->getElementById(u"cover");
        for (Node *n : page.document()->body()->childNodes())
            cover->appendChild(n);
        dimmed.setLayoutDonor(&page);
        const QString laidOut = layout::dumpLayout(dimmed.rendered()->layout());
        dimmed.setLayoutDonor(nullptr);

        HtmlView fresh;
        fresh.resize(300, 200);
        fresh.setHtml(dimmed.document()->toHtml());
        EXPECT_EQ(laidOut.toStdString(), layout::dumpLayout(fresh.rendered()->layout()).toStdString());
    }
}

// The margin editors' round trip: the content leaves for another document,
// other content is shown meanwhile, and the content comes back.
TEST(ViewHtmlView, AKeptLayoutComesBackOnlyForTheSameTree)
{
    const QString html = QStringLiteral(
        "<style id=st>p {margin: 4px}</style><style id=none></style><p id=a>first paragraph</p><p id=b class=c>second <b>bold</b></p>"
        "<div id=d><p id=e>third</p></div>");
    auto boxes = [](HtmlView &v) {
        QList<QRectF> out;
        for (Element *e : v.document()->body()->getElementsByTagName(u"*"))
            out.append(v.rendered()->layout().borderBox(e));
        return out;
    };
    struct Case {
        const char *name;
        std::function<void(Document &view, Document &away)> meanwhile;
        bool restored;
    };
    const Case cases[] = {
        {"nothing changed", [](Document &, Document &) {}, true},
        {"the sheet written again with its own text",
         [](Document &d, Document &) {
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
             t->setData(QString(t->data().constData(), t->data().size()));
         },
         true},
        {"a text changed while away",
         [](Document &, Document &away) { away.getElementById(u"e")->firstChild()->asText()->appendData(QStringLiteral("!")); },
         false},
        {"an attribute written again with its own value",
         [](Document &, Document &away) {
             Element *b = away.getElementById(u"b");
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

        view.keepLayout();
        EXPECT_NE(view.rendered(), laidOut);
        for (Node *n : doc->body()->childNodes())
            cover->appendChild(n);
        doc->body()->appendChild(doc->createTextNode(QStringLiteral("margin text")));
        // Meanwhile the view shows what it holds now.
        EXPECT_GT(view.rendered()->layout().documentHeight(), 0);
        EXPECT_TRUE(doc->getElementsByTagName(u"p").isEmpty());
        doc->body()->firstChild()->removeNode();
        c.meanwhile(*doc, *away);
        for (Node *n : cover->childNodes())
            doc->body()->appendChild(n);

        EXPECT_EQ(view.restoreLayout(), c.restored);
        EXPECT_EQ(view.rendered() == laidOut, c.restored);
        EXPECT_FALSE(view.restoreLayout()); // taken back or dropped: once
        // Whichever layout it has describes the tree as it is.
        HtmlView fresh;
        fresh.resize(300, 200);
        fresh.setHtml(doc->toHtml());
        EXPECT_EQ(boxes(view), boxes(fresh));
        if (c.restored)
            EXPECT_EQ(boxes(view), before);
        // and it follows changes again
        doc->getElementById(u"a")->setAttribute(QStringLiteral("style"), QStringLiteral("height: 50px"));
        EXPECT_EQ(view.rendered()->layout().borderBox(doc->getElementById(u"a")).height(), 50);
    }
}

namespace {

// The tree as a kept layout must find it again: every node in order with
// its parent, name, attributes and text, a sheet by its text alone.
struct TreeCopy {
    QUrl url;
    std::vector<const void *> shape;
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
                    n = n->nextSkippingChildren();
                    continue;
                }
            } else {
                texts << n->textContent();
            }
            n = n->nextInPreOrder();
        }
    }
    bool operator==(const TreeCopy &o) const { return url == o.url && shape == o.shape && texts == o.texts; }
};

} // namespace

// The kept layout follows its nodes through other documents: what happens
// to them anywhere counts, and it comes back exactly when the tree is as
// it was.
TEST(ViewHtmlView, AKeptLayoutFollowsItsNodesIntoOtherDocuments)
{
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
        Document &doc;
        std::unique_ptr<Document> &away;
        Document &third;
        Element *cover;
        Element *byId(const char16_t *id) const
        {
            // the content is away, or back when the case brought it
            Element *e = away ? away->getElementById(id) : nullptr;
            return e ? e : doc.getElementById(id);
        }
        void bringBack() const
        {
            doc.body()->firstChild()->removeNode();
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
             Text *t = m.byId(u"e")->firstChild()->asText();
             t->setData(longText);
             t->setData(QStringLiteral("third"));
         },
         true},
        {"a text changed in a third document",
         [&](const Meanwhile &m) {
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
             Element *b = m.byId(u"b");
             Node *next = b->nextSibling();
             m.third.body()->appendChild(b);
             b->appendChild(m.third.createTextNode(longText));
             m.cover->insertBefore(b, next);
             b->lastChild()->removeNode();
         },
         true},
        {"a paragraph swapped for a copy of it",
         [](const Meanwhile &m) {
             Element *e = m.byId(u"e");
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
             b->insertBefore(m.away->createElement(QStringLiteral("br")), b->firstChild())->removeNode();
         },
         true},
        {"a paragraph moved and put back",
         [](const Meanwhile &m) {
             Element *a = m.byId(u"a");
             Node *next = a->nextSibling();
             m.byId(u"d")->appendChild(a);
             a->parentElement()->parentElement()->insertBefore(a, next);
         },
         true},
        {"an attribute taken out and set again",
         [](const Meanwhile &m) {
             Element *e = m.byId(u"e");
             e->removeAttribute(u"id");
             e->setAttribute(QStringLiteral("id"), QStringLiteral("e"));
         },
         true},
        {"the first of two attributes taken out and set again",
         [](const Meanwhile &m) {
             Element *a = m.byId(u"a");
             a->removeAttribute(u"title");
             a->setAttribute(QStringLiteral("title"), QStringLiteral("t"));
         },
         false},
        {"an attribute added and taken out",
         [](const Meanwhile &m) {
             Element *b = m.byId(u"bold");
             b->setAttribute(QStringLiteral("style"), QStringLiteral("font-size: 30px"));
             b->removeAttribute(u"style");
         },
         true},
        {"a text moved into a sheet, changed there and back",
         [](const Meanwhile &m) {
             Element *e = m.byId(u"e");
             Node *t = e->firstChild();
             m.doc.getElementById(u"st")->appendChild(t);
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
             st->setInnerText(was);
         },
         true},
        {"the sheet's text node changed, then the sheet written back",
         [](const Meanwhile &m) {
             Element *st = m.doc.getElementById(u"st");
             const QString was = st->textContent();
             st->firstChild()->asText()->setData(QStringLiteral("p {margin: 20px}"));
             st->setInnerText(was);
         },
         true},
        {"a rule added to the sheet",
         [](const Meanwhile &m) { m.doc.getElementById(u"st")->sheet()->addRule(QStringLiteral("b"), QStringLiteral("color: red")); },
         false},
        {"a rule added to the sheet and taken out: the sheet writes its text anew",
         [](const Meanwhile &m) {
             StyleSheet *sheet = m.doc.getElementById(u"st")->sheet();
             sheet->removeRule(sheet->addRule(QStringLiteral("b"), QStringLiteral("color: red")));
         },
         false},
        {"a rule added to the sheet and the sheet's text written back",
         [](const Meanwhile &m) {
             Element *st = m.doc.getElementById(u"st");
             const QString was = st->textContent();
             st->sheet()->addRule(QStringLiteral("b"), QStringLiteral("color: red"));
             st->setInnerText(was);
         },
         true},
        {"the document's address changed",
         [](const Meanwhile &m) { m.doc.setUrl(QUrl(QStringLiteral("http://mirevo.invalid/other"))); },
         false},
        {"the away document frees nodes of its own",
         [](const Meanwhile &m) {
             m.away->body()->appendChild(m.away->createElement(QStringLiteral("div")))->removeNode();
             EXPECT_GT(m.away->releaseDetachedNodes(), 0);
         },
         true},
        {"the away document frees a paragraph taken out there",
         [](const Meanwhile &m) {
             Element *b = m.byId(u"b");
             b->appendChild(m.away->createTextNode(QStringLiteral("!")))->removeNode();
             b->removeNode();
             EXPECT_GT(m.away->releaseDetachedNodes(), 0);
         },
         false},
        {"the away document loaded anew while it holds the content",
         [](const Meanwhile &m) { m.away->load(QStringLiteral("<p>other</p>")); },
         true},
        {"the away document gone once the content is back",
         [](const Meanwhile &m) {
             m.bringBack();
             m.away.reset();
         },
         true},
        {"the away document gone with the content",
         [](const Meanwhile &m) {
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
        const TreeCopy was(doc);
        auto away = Document::fromHtml(QStringLiteral("<div id=cover></div>"));
        auto third = Document::fromHtml(QString());
        Element *cover = away->getElementById(u"cover");

        // the content goes away as one run; other content meanwhile
        view.keepLayout();
        ASSERT_TRUE(cover->appendRun(doc->body()->firstChild(), doc->body()->lastChild()));
        doc->body()->appendChild(doc->createTextNode(QStringLiteral("margin text")));
        EXPECT_GT(view.rendered()->layout().documentHeight(), 0);
        const Meanwhile m{*doc, away, *third, cover};
        c.meanwhile(m);
        if (away && cover->firstChild())
            m.bringBack();

        // the table says what a comparison of the whole trees says
        EXPECT_EQ(TreeCopy(doc) == was, c.restored);
        EXPECT_EQ(view.restoreLayout(), c.restored);
        HtmlView fresh;
        fresh.resize(300, 200);
        fresh.setHtml(doc->toHtml());
        EXPECT_EQ(boxes(view), boxes(fresh));
        if (c.restored)
            EXPECT_EQ(boxes(view), before);
    }
}
