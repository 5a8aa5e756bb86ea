#include "LayoutTestSupport.h"

#include "engine/dom/Text.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

namespace {

// A document laid out, changed, and laid out again must come out as a
// layout made from scratch on the changed document.
struct IncrementalCase
{
    const char *name;
    const char *html;
    std::function<void(LaidOut &)> change;
};

void expectSameAsFresh(const IncrementalCase &c)
{
    SCOPED_TRACE(c.name);
    LaidOut l(QString::fromUtf8(c.html), 300, 200);
    (void)l.dump();
    c.change(l);
    const QString incremental = l.dump();
    RenderedDocument fresh(l.doc.get(), QSizeF(300, 200));
    EXPECT_EQ(incremental.toStdString(), layout::dumpLayout(fresh.layout()).toStdString());
}

void setText(LaidOut &l, const char *id, const char *text)
{
    l.byId(id)->firstChild()->asText()->setData(QString::fromUtf8(text));
}

} // namespace

TEST(LayoutIncremental, ChangedDocumentLaysOutAsFromScratch)
{
    const IncrementalCase cases[] = {
        // the borders of a collapsed table go to its cells before it is measured
        {"empty collapsed positioned table",
         "<table border=1 style='border-collapse:collapse;position:absolute;left:10px;top:5px'><tr></tr></table>"
         "<div id=a>x</div>",
         [](LaidOut &l) { setText(l, "a", "changed"); }},
        // a change under a cell that has no box rebuilds the row: its new
        // cells must take part in the table's collapsed borders
        {"change inside a hidden cell of a collapsed table",
         "<table border=1 cellpadding=2 style='border-collapse:collapse'><tr><td>a</td>"
         "<td style='display:none'>b<img id=a width=15></td><td>word</td></tr></table>",
         [](LaidOut &l) { l.byId("a")->setAttribute(QStringLiteral("style"), QStringLiteral("float:right")); }},
        // text that wrapped around a float takes the full width once it goes
        {"float removed before a paragraph",
         "<div><div id=a><span style='float:right;width:100px;height:60px'>f</span></div></div>"
         "a a , , longerword x y longerword word 12 12 word longerword",
         [](LaidOut &l) { l.byId("a")->removeNode(true); }},
        {"box beside a float that goes",
         "<div><div id=a><span style='float:left;width:80px;height:50px'>f</span></div></div>"
         "<div style='overflow:hidden'>longerword word longerword word</div>",
         [](LaidOut &l) { l.byId("a")->removeNode(true); }},
        // a float kept from the last pass while its containing block narrowed
        {"float in a block that narrows",
         "<div id=a style='width:200px'><p style='float:right'>a a a a a a a a a a a a a a a a a a a a a a a a</p></div>",
         [](LaidOut &l) { l.byId("a")->setAttribute(QStringLiteral("style"), QStringLiteral("width:100px")); }},
        // a cell sized by its table, then laid out again by its positioned row
        {"cell of a positioned row",
         "<table><tr id=a><td width=30%><table><tr><td id=b>x</td></tr></table>a word word longerword</td></tr></table>",
         [](LaidOut &l) {
             l.byId("a")->setAttribute(QStringLiteral("style"), QStringLiteral("position:absolute;width:30%"));
             (void)l.dump();
             l.byId("b")->removeNode(true);
         }},
        // a turned block in a turned box that a wide float squeezes to nothing
        {"turned box beside a float",
         "<div><div id=a><table border=2><tr><td width=360></td></tr></table></div></div>"
         "<div style='writing-mode:bt-rl'><div></div></div>",
         [](LaidOut &l) { l.byId("a")->setAttribute(QStringLiteral("style"), QStringLiteral("float:left")); }},
    };
    for (const IncrementalCase &c : cases)
        expectSameAsFresh(c);
}
