#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/editing/Editor.h"
#include "engine/editing/TextFlow.h"
#include "engine/layout/DocumentLayout.h"
#include "engine/layout/LayoutDump.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>

using namespace mirevo::engine;

namespace {

// Blocks of every kind a class rule may reach: paragraphs among blocks, a
// block holding an absolutely placed box (its containing block changes when
// the block becomes positioned), nested blocks, a list, a table cell and a
// class used inline.
const char *const kDocument =
    "<html><head><style>p{margin:2px} .a{margin-top:4px} .b{color:blue} .c{}</style></head><body>"
    "<p class=a>first paragraph of words that wrap across lines</p>"
    "<p class=b>second <span class=c>inline part</span> tail</p>"
    "<div class=c><p>inside</p><span style='position:absolute;left:5px;top:6px'>abs</span>"
    "<p class=d>more words under it</p></div>"
    "<ul><li class=a>one</li><li class=b>two</li></ul>"
    "<table><tr><td class=d>cell text</td><td class=b>x</td></tr></table>"
    "<p class=d>last \u0786\u07a6\u0788\u07a7 words</p>"
    "<style>.b::before{content:'> '} .d::after{content:' <'}</style>"
    "</body></html>";

const char *const kClasses[] = {".a", ".b", ".c", ".d"};

// A property and the values a step picks from: margins, positions, sizes,
// colours, what inherits, and what decides how the text flows.
struct PropertyValues {
    const char *name;
    std::vector<const char *> values;
};

const PropertyValues kProperties[] = {
    {"margin-top", {"0", "7px", "0.4cm", "-3px"}},
    {"margin-left", {"12px", "1cm", "auto"}},
    {"position", {"relative", "static", "absolute", "relative"}},
    {"top", {"0.1cm", "-0.3cm", "15px", "auto"}},
    {"left", {"0.2cm", "-5px", "1.1cm"}},
    {"width", {"120px", "3cm", "50%", "auto"}},
    {"height", {"30px", "1cm", "auto"}},
    {"color", {"red", "#00ff00", "rgb(1,2,3)"}},
    {"background-color", {"yellow", "transparent"}},
    {"padding-left", {"3px", "0"}},
    {"font-size", {"20px", "9pt"}},
    {"display", {"none", "block", "inline"}},
    {"white-space", {"pre", "normal"}},
    {"float", {"left", "none"}},
};

StyleSheet *sheetOf(Document *doc)
{
    const QList<StyleSheet *> sheets = doc->styleSheets();
    return sheets.isEmpty() ? nullptr : sheets.first();
}

StyleRule *lastRuleFor(StyleSheet *sheet, const char *selector)
{
    return sheet->lastRuleWithSelector(QString::fromLatin1(selector));
}

// The elements of the body, in document order.
QList<Element *> bodyElements(Document *doc)
{
    QList<Element *> all;
    for (Node *n = doc->body()->firstChild(); n; n = n->nextInPreOrder(doc->body()))
        if (Element *e = n->asElement())
            all << e;
    return all;
}

// The layout of the document read anew from its HTML: styles computed from
// scratch too, where a layout made afresh over the same document would
// take the styles its elements keep.
QString rereadDump(HtmlView &view, QSizeF viewport)
{
    const std::unique_ptr<Document> copy = Document::fromHtml(view.document()->documentElement()->outerHTML());
    RenderedDocument laidOut(copy.get(), viewport);
    return layout::dumpLayout(laidOut.layout());
}

// One random change: a declaration set or taken out, a rule appended at
// the end, the last rule taken out, an undo or a redo; between them an
// element's class changes, or a paragraph of a class comes or goes.
QString randomChange(HtmlView &view, QRandomGenerator &rng)
{
    StyleSheet *sheet = sheetOf(view.document());
    const char *cls = kClasses[rng.bounded(int(std::size(kClasses)))];
    const PropertyValues &p = kProperties[rng.bounded(int(std::size(kProperties)))];
    const QString value = QString::fromLatin1(p.values[rng.bounded(int(p.values.size()))]);
    const QString name = QString::fromLatin1(p.name);
    const QList<Element *> all = bodyElements(view.document());
    Element *some = all.at(rng.bounded(int(all.size())));
    switch (rng.bounded(12)) {
    case 0:
    case 1:
    case 2:
        if (StyleRule *rule = lastRuleFor(sheet, cls)) {
            rule->style()->setProperty(name, value);
            return QStringLiteral("set %1 %2:%3").arg(QLatin1String(cls), name, value);
        }
        sheet->addRule(QString::fromLatin1(cls), name + u':' + value);
        return QStringLiteral("append %1{%2:%3}").arg(QLatin1String(cls), name, value);
    case 3:
        if (StyleRule *rule = lastRuleFor(sheet, cls)) {
            rule->style()->removeProperty(name);
            return QStringLiteral("remove %1 %2").arg(QLatin1String(cls), name);
        }
        return QStringLiteral("nothing");
    case 4:
        sheet->addRule(QString::fromLatin1(cls), name + u':' + value);
        return QStringLiteral("append %1{%2:%3}").arg(QLatin1String(cls), name, value);
    case 5:
        if (sheet->ruleCount() > 4) {
            sheet->removeRule(sheet->ruleCount() - 1);
            return QStringLiteral("remove the last rule");
        }
        return QStringLiteral("nothing");
    case 6:
        return view.editor()->undo() ? QStringLiteral("undo") : QStringLiteral("nothing to undo");
    case 7:
        some->setAttribute(QStringLiteral("class"), QString::fromLatin1(cls + 1));
        return QStringLiteral("class %1 on a %2").arg(QLatin1String(cls + 1), some->localName());
    case 8:
        if (some->hasTagName(QLatin1StringView("p"))) {
            some->insertAdjacentHTML(u"afterEnd", QStringLiteral("<p class=%1>new words</p>").arg(QLatin1String(cls + 1)));
            return QStringLiteral("a new paragraph of %1").arg(QLatin1String(cls + 1));
        }
        return QStringLiteral("nothing");
    case 11: {
        // several classes at once, or none
        const char *other = kClasses[rng.bounded(int(std::size(kClasses)))];
        if (rng.bounded(3) == 0) {
            some->removeAttribute(u"class");
            return QStringLiteral("class taken off a %1").arg(some->localName());
        }
        const QString both = QStringLiteral(" %1\t%2 ").arg(QLatin1String(cls + 1), QString::fromLatin1(other + 1).toUpper());
        some->setAttribute(QStringLiteral("class"), both);
        return QStringLiteral("class '%1' on a %2").arg(both, some->localName());
    }
    case 9:
        if (some->hasTagName(QLatin1StringView("p")) && all.size() > 8) {
            some->removeNode(true);
            return QStringLiteral("a paragraph taken out");
        }
        return QStringLiteral("nothing");
    default:
        return view.editor()->redo() ? QStringLiteral("redo") : QStringLiteral("nothing to redo");
    }
}

// The document in an editable 420 by 300 view; the layout the view keeps.
layout::DocumentLayout &openDocument(HtmlView &view)
{
    view.resize(420, 300);
    view.setHtml(QString::fromUtf8(kDocument));
    view.setEditable(true);
    layout::DocumentLayout &kept = view.rendered()->layout();
    kept.setViewportSize(QSizeF(420, 300));
    return kept;
}

} // namespace

// Seeded runs of class-rule changes, undo and redo: after each step the
// layout kept up to date lays out as a layout made from scratch, and the
// editor's text index reads as one built anew.
TEST(LayoutClassRules, ChangesUndoAndRedoLayOutAsFromScratch)
{
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QRandomGenerator rng(seed);
        HtmlView view;
        layout::DocumentLayout &kept = openDocument(view);
        ASSERT_NE(sheetOf(view.document()), nullptr);
        QStringList done;
        for (int step = 0; step < 40; ++step) {
            (void)layout::dumpLayout(kept);
            (void)view.editor()->flow();
            done << randomChange(view, rng);
            const QString incremental = layout::dumpLayout(kept);
            RenderedDocument fresh(view.document(), kept.viewportSize());
            ASSERT_EQ(incremental.toStdString(), layout::dumpLayout(fresh.layout()).toStdString())
                << "seed " << seed << ": " << done.join(u"; ").toStdString();
            ASSERT_EQ(incremental.toStdString(), rereadDump(view, kept.viewportSize()).toStdString())
                << "seed " << seed << ": " << done.join(u"; ").toStdString();
            ASSERT_EQ(kept.checkTree().join(u'\n').toStdString(), "") << "seed " << seed;
            // ranges are ordered by the node order the layout keeps
            Element *body = view.document()->body();
            const int end = int(body->childNodeCount());
            EXPECT_EQ(kept.rangeClientRects(body, 1, body, end), fresh.layout().rangeClientRects(body, 1, body, end))
                << "seed " << seed << ": " << done.join(u"; ").toStdString();
            ASSERT_EQ(view.editor()->flow().text().toStdString(),
                      TextFlow(view.document()->body()).text().toStdString())
                << "seed " << seed << ": " << done.join(u"; ").toStdString();
        }
    }
}

// A rule changed after its class went onto other elements (a class
// attribute written or undone, an element of the class inserted) restyles
// those elements too, and no longer the ones that lost the class.
TEST(LayoutClassRules, RuleReachesTheElementsOfItsClassAsTheyAreNow)
{
    struct Case {
        const char *what;
        std::function<void(HtmlView &)> regroup;
    };
    auto byText = [](HtmlView &v, const char *text) {
        for (Element *e : bodyElements(v.document()))
            if (e->hasTagName(QLatin1StringView("p")) && e->textContent() == QLatin1String(text))
                return e;
        return static_cast<Element *>(nullptr);
    };
    const Case cases[] = {
        {"class written on a paragraph",
         [&](HtmlView &v) { byText(v, "inside")->setAttribute(QStringLiteral("class"), QStringLiteral("a")); }},
        {"class taken off a paragraph",
         [&](HtmlView &v) { byText(v, "first paragraph of words that wrap across lines")->removeAttribute(u"class"); }},
        {"class written and undone",
         [&](HtmlView &v) {
             byText(v, "inside")->setAttribute(QStringLiteral("class"), QStringLiteral("b"));
             (void)layout::dumpLayout(v.rendered()->layout());
             v.editor()->undo();
             byText(v, "more words under it")->setAttribute(QStringLiteral("class"), QStringLiteral("a"));
         }},
        {"a second class added, then the first taken off, on a block with children",
         [&](HtmlView &v) {
             Element *div = byText(v, "inside")->parentElement();
             div->setAttribute(QStringLiteral("class"), QStringLiteral("c A"));
             (void)layout::dumpLayout(v.rendered()->layout());
             div->setAttribute(QStringLiteral("class"), QStringLiteral("a"));
         }},
        {"class written on a paragraph taken out and put back",
         [&](HtmlView &v) {
             Element *p = byText(v, "inside");
             Element *div = p->parentElement();
             p->removeNode(true);
             p->setAttribute(QStringLiteral("class"), QStringLiteral("a"));
             div->appendChild(p);
         }},
        {"paragraph of the class inserted",
         [&](HtmlView &v) {
             byText(v, "inside")->insertAdjacentHTML(u"afterEnd", QStringLiteral("<p class=a>new</p>"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HtmlView view;
        layout::DocumentLayout &kept = openDocument(view);
        StyleRule *a = lastRuleFor(sheetOf(view.document()), ".a");
        // the rule reaches its elements once before they change
        a->style()->setProperty(u"margin-left", QStringLiteral("9px"));
        (void)layout::dumpLayout(kept);
        c.regroup(view);
        (void)layout::dumpLayout(kept);
        a->style()->setProperty(u"padding-top", QStringLiteral("11px"));
        a->style()->setProperty(u"position", QStringLiteral("relative"));
        a->style()->setProperty(u"top", QStringLiteral("0.4cm"));
        EXPECT_EQ(layout::dumpLayout(kept).toStdString(), rereadDump(view, kept.viewportSize()).toStdString());
    }
}
