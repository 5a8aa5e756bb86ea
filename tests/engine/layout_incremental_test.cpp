/*
 * Checks that laying a document out again after a DOM change gives the same result as laying it
 * out from scratch. Each test builds a LaidOut at a fixed size and calls dump() once, so that a
 * first pass exists. It then edits the DOM and dumps again, and compares that text with a
 * RenderedDocument over the same Document, or with a LaidOut parsed from the document's serialised
 * markup. Beyond the dumps, the tests check that checkTree() reports nothing, and that untouched
 * paragraphs keep the same paragraph objects by pointer. They also cover layout-state slot reuse,
 * caret rectangles, painted pixels, tag-name matching and scroll extents. Without the first dump
 * the edit would fall before any layout, and only a from-scratch pass would be tested.
 */
#include "LayoutTestSupport.h"

#include "engine/dom/Text.h"
#include "engine/layout/DomLayoutSource.h"
#include "engine/paint/DocumentPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <functional>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

namespace {

// A document laid out, changed, and laid out again must come out as a
// layout made from scratch on the changed document.
struct IncrementalCase
{
    // Shown by SCOPED_TRACE, so a failing assertion names its case.
    const char *name;
    // Markup parsed into a LaidOut of 300 by 200.
    const char *html;
    // Runs after the first pass; it may call dump() itself to force an extra pass between two
    // edits.
    std::function<void(LaidOut &)> change;
};

// The fresh layout is built on the very Document that was edited, so any difference between the
// two dumps can only come from layout kept from an earlier pass.
void expectSameAsFresh(const IncrementalCase &c)
{
    SCOPED_TRACE(c.name);
    // The dump right after construction forces the first pass, so the change lands on a layout
    // that already exists.
    LaidOut l(QString::fromUtf8(c.html), 300, 200);
    (void)l.dump();
    c.change(l);
    // This second dump is the incremental pass under test.
    const QString incremental = l.dump();
    // No reparsing: the same Document object is handed over, laid out at the same size.
    RenderedDocument fresh(l.doc.get(), QSizeF(300, 200));
    // Compared as std::string so gtest prints both dumps on a mismatch.
    EXPECT_EQ(incremental.toStdString(), layout::dumpLayout(fresh.layout()).toStdString());
    // checkTree() returns one string per problem; joining them and comparing with the empty string
    // puts every problem into the failure message.
    EXPECT_EQ(l.view->layout().checkTree().join(u'\n').toStdString(), "");
}

// Replaces the data of the element's first child; every caller's markup makes that child a text
// node.
void setText(LaidOut &l, const char *id, const char *text)
{
    l.byId(id)->firstChild()->asText()->setData(QString::fromUtf8(text));
}

} // namespace

TEST(LayoutIncremental, ChangedDocumentLaysOutAsFromScratch)
{
    // Each case starts from its own parsed document, so no case sees another's edits.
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
        // collapsed borders are worked out from the cells' own styles each
        // time: a restyled cell neither keeps its neighbours' edges nor loses
        // the ones it shares
        {"cell of a collapsed table restyled",
         "<table border=1 style='border-collapse:collapse'><tr><td id=a>one two</td><td>three</td></tr>"
         "<tr><td>four</td><td>five six</td></tr></table>",
         [](LaidOut &l) { l.byId("a")->setAttribute(QStringLiteral("style"), QStringLiteral("background:yellow")); }},
        {"border of a collapsed cell widened beside its neighbour",
         "<table border=1 style='border-collapse:collapse'><tr><td>one two</td><td id=a>three</td></tr></table>",
         [](LaidOut &l) {
             // The 9px edge is wider than the 1px edge the table attribute gives, so the shared
             // edge between the two cells changes.
             l.byId("a")->setAttribute(QStringLiteral("style"), QStringLiteral("border-left:9px solid red"));
         }},
        {"collapsed table restyled",
         "<table id=a border=3 style='border-collapse:collapse'><tr><td>one</td><td>two</td></tr></table>",
         [](LaidOut &l) { l.byId("a")->setAttribute(QStringLiteral("bgcolor"), QStringLiteral("red")); }},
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
             // The row becomes absolute and a dump lays it out, so the nested table's cell is
             // removed from a layout where the outer cell was last sized by the positioned row.
             l.byId("a")->setAttribute(QStringLiteral("style"), QStringLiteral("position:absolute;width:30%"));
             (void)l.dump();
             // The second edit, laid out by expectSameAsFresh's own dump.
             l.byId("b")->removeNode(true);
         }},
        // a turned block in a turned box that a wide float squeezes to nothing
        {"turned box beside a float",
         "<div><div id=a><table border=2><tr><td width=360></td></tr></table></div></div>"
         "<div style='writing-mode:bt-rl'><div></div></div>",
         [](LaidOut &l) { l.byId("a")->setAttribute(QStringLiteral("style"), QStringLiteral("float:left")); }},
        // blocks inserted and removed alone among blocks
        {"paragraph inserted between paragraphs",
         "<div id=d><p id=a>one</p>\n<p>two</p></div>",
         [](LaidOut &l) { l.byId("a")->insertAdjacentHTML(u"afterEnd", QStringLiteral("<p style='margin:30px'>new</p>")); }},
        {"paragraph inserted first and last",
         "<div id=d><p>one</p></div>",
         [](LaidOut &l) {
             // The dump between the two insertions makes each of them an edit on its own, first at
             // the start of #d and then at its end.
             l.byId("d")->insertAdjacentHTML(u"afterBegin", QStringLiteral("<h1>head</h1>"));
             (void)l.dump();
             l.byId("d")->insertAdjacentHTML(u"beforeEnd", QStringLiteral("<table><tr><td>t</td></tr></table>"));
         }},
        {"positioned block inserted",
         "<div id=d style='position:relative'><p>one</p></div>",
         [](LaidOut &l) {
             // #d is relative, so it is the containing block of the absolute box nested in the
             // inserted div.
             l.byId("d")->insertAdjacentHTML(u"beforeEnd",
                                             QStringLiteral("<div><div style='position:absolute;top:3px'>abs</div></div>"));
         }},
        {"inline content removed from among blocks",
         "<div id=d><p>one</p><font id=a><p>inside an inline</p></font><p>two</p></div>",
         [](LaidOut &l) { l.byId("a")->removeNode(true); }},
        {"block removed with positioned content",
         "<div id=d><p id=a>one<span style='position:absolute;left:4px'>abs</span></p><p>two</p></div>",
         [](LaidOut &l) { l.byId("a")->removeNode(true); }},
        {"list item inserted renumbers the next",
         "<ol><li id=a>one</li><li>two</li></ol>",
         [](LaidOut &l) { l.byId("a")->insertAdjacentHTML(u"beforeBegin", QStringLiteral("<li>zero</li>")); }},
        {"paragraph inserted after an inline holding blocks",
         "<div id=d><p>one</p><font id=f><p>inside an inline</p></font></div>",
         [](LaidOut &l) { l.byId("f")->insertAdjacentHTML(u"afterEnd", QStringLiteral("<p>new</p>")); }},
        {"paragraph inserted next to text",
         "<div id=d>loose text<p id=a>one</p></div>",
         [](LaidOut &l) { l.byId("a")->insertAdjacentHTML(u"beforeBegin", QStringLiteral("<p>new</p>")); }},
        // nodes made and changed outside the document show once inserted
        {"block built outside the document, then inserted",
         "<div id=d><p id=a>one</p><p>two</p></div>",
         [](LaidOut &l) {
             // The div and p are created unattached; the p is styled after it is appended to the
             // div but before the div enters the document.
             Element *div = l.doc->createElement(QStringLiteral("div"));
             div->setAttribute(QStringLiteral("style"), QStringLiteral("margin-left:20px"));
             Element *p = l.doc->createElement(QStringLiteral("p"));
             p->appendChild(l.doc->createTextNode(QStringLiteral("new words")));
             div->appendChild(p);
             p->setAttribute(QStringLiteral("style"), QStringLiteral("font-size:20px"));
             // The markup has no white space between the paragraphs, so a's next sibling is the
             // second p and the new div goes between them.
             l.byId("d")->insertBefore(div, l.byId("a")->nextSibling());
         }},
        {"style sheet inside an inserted block",
         "<div id=d><p id=a>one</p><p>two</p></div>",
         [](LaidOut &l) {
             // The inserted style element carries a rule for every p, so the paragraphs already
             // laid out must take the new margin too.
             Element *div = l.doc->createElement(QStringLiteral("div"));
             Element *style = l.doc->createElement(QStringLiteral("style"));
             style->appendChild(l.doc->createTextNode(QStringLiteral("p { margin-left: 40px }")));
             div->appendChild(style);
             l.byId("d")->appendChild(div);
         }},
        {"node changed after it was removed",
         "<div id=d><p id=a>one</p><p id=b>two</p></div>",
         [](LaidOut &l) {
             // The paragraph is changed only while detached, and a dump runs before it comes back,
             // so that pass must not trip over it.
             Element *a = l.byId("a");
             a->removeNode(true);
             a->setAttribute(QStringLiteral("style"), QStringLiteral("font-size:30px"));
             a->firstChild()->asText()->setData(QStringLiteral("gone"));
             (void)l.dump();
             // Reinserted inside #b, after b's text, with the style and text it was given while
             // detached.
             l.byId("b")->appendChild(a);
         }},
    };
    // Cases run in order and each builds its own LaidOut.
    for (const IncrementalCase &c : cases)
        expectSameAsFresh(c);
}

TEST(LayoutIncremental, NewParagraphLeavesItsNeighboursShaped)
{
    LaidOut l(QStringLiteral("<div id=d><p id=a>one</p><p id=b>two</p><p id=c>three</p></div>"), 300, 200);
    (void)l.dump();
    // QList::value(0) gives a null pointer when the node has no paragraph, which the ASSERT below
    // catches.
    auto paragraph = [&](const char *id) { return l.view->layout().paragraphsOf(l.byId(id)->firstChild()).value(0); };
    const auto *a = paragraph("a"), *c = paragraph("c");
    // ASSERT stops here if either paragraph is missing, so the later pointer comparisons never
    // compare nulls.
    ASSERT_TRUE(a && c);
    // The insertion and the removal come before a single dump, so that pass sees #b replaced by
    // #n.
    l.byId("b")->insertAdjacentHTML(u"afterEnd", QStringLiteral("<p id=n>new</p>"));
    l.byId("b")->removeNode(true);
    (void)l.dump();
    // Equal pointers mean the neighbours' paragraph objects were reused rather than rebuilt.
    EXPECT_EQ(paragraph("a"), a);
    EXPECT_EQ(paragraph("c"), c);
    // The new paragraph must lie between #a and #c, above #c.
    EXPECT_GT(l.box("c").top(), l.box("n").bottom());
}

// Nodes built or changed outside the document (a copy filled before it is
// inserted) leave the laid-out document as it is.
TEST(LayoutIncremental, ChangesOutsideTheDocumentKeepItsLayout)
{
    LaidOut l(QStringLiteral("<div id=d><p id=a>one</p><p id=b>two</p></div>"), 300, 200);
    (void)l.dump();
    // Pointer to a's paragraph after the first pass, compared again once the detached edits are
    // done.
    const auto *a = l.view->layout().paragraphsOf(l.byId("a")->firstChild()).value(0);
    ASSERT_TRUE(a);
    Element *copy = l.doc->createElement(QStringLiteral("div"));
    copy->setAttribute(QStringLiteral("class"), QStringLiteral("x"));
    copy->appendChild(l.doc->createTextNode(QStringLiteral("t")));
    copy->firstChild()->asText()->setData(QStringLiteral("u"));
    // Creating, styling and filling a detached element must leave the layout marked as laid out.
    EXPECT_TRUE(l.view->layout().isLaidOut());
    EXPECT_EQ(l.view->layout().paragraphsOf(l.byId("a")->firstChild()).value(0), a);
}

// Rules that look at siblings restyle the neighbours of a paragraph
// inserted or removed alone.
TEST(LayoutIncremental, SiblingRulesRestyleTheNeighbours)
{
    // Each factory returns a closure that copies the string-literal pointers, so it can run long
    // after the factory returns.
    auto insertBefore = [](const char *id, const char *html) {
        return [=](LaidOut &l) { l.byId(id)->insertAdjacentHTML(u"beforeBegin", QString::fromUtf8(html)); };
    };
    auto insertAfter = [](const char *id, const char *html) {
        return [=](LaidOut &l) { l.byId(id)->insertAdjacentHTML(u"afterEnd", QString::fromUtf8(html)); };
    };
    // removeNode(true) takes the element out together with its content.
    auto remove = [](const char *id) { return [=](LaidOut &l) { l.byId(id)->removeNode(true); }; };
    // No white space between the paragraphs, so the sibling rules see only the four p elements.
    const char *paras = "<div id=d><p id=a>one</p><p id=b>two</p><p id=c>three</p><p id=e>four</p></div>";
    const struct
    {
        const char *name;
        const char *sheet;
        std::function<void(LaidOut &)> change;
    } cases[] = {
        {"first-child, inserted first", "p:first-child{margin-top:40px}", insertBefore("a", "<p>new</p>")},
        {"first-child, first removed", "p:first-child{margin-top:40px}", remove("a")},
        {"last-child, inserted last", "p:last-child{margin-bottom:40px;font-size:30px}", insertAfter("e", "<p>new</p>")},
        {"last-child, last removed", "p:last-child{padding-left:40px}", remove("e")},
        {"adjacent, inserted between", "p#a + p{font-size:30px}", insertAfter("a", "<p>new</p>")},
        {"adjacent, removed between", "p#a + p{font-size:30px}", remove("b")},
        {"adjacent chain, inserted first", "p + p + p{margin-left:50px}", insertBefore("a", "<p>new</p>")},
        {"general sibling, inserted", "h1 ~ p{padding-left:30px}", insertBefore("b", "<h1>head</h1>")},
        {"general sibling, removed", "p#a ~ p{padding-left:30px}", remove("a")},
        {"nth-child, inserted first", "p:nth-child(2n+1){margin-left:20px}", insertBefore("a", "<p>new</p>")},
        {"nth-child, removed", "p:nth-child(even){font-size:28px}", remove("b")},
        {"nth-last-child, inserted last", "p:nth-last-child(odd){margin-left:20px}", insertAfter("e", "<p>new</p>")},
        {"hidden by a sibling rule", "p:first-child{display:none}", remove("a")},
        {"generated content of the first", "p:first-child::before{content:'>> '}", insertBefore("a", "<p>new</p>")},
        {"rule into the content", "p:first-child + p span{font-size:30px}",
         [](LaidOut &l) {
             // The span is put in and laid out first; removing #a then makes #b the first child,
             // so #c becomes the p after it and its span starts to match.
             l.byId("c")->setInnerHTML(QStringLiteral("<span>three</span>"));
             (void)l.dump();
             l.byId("a")->removeNode(true);
         }},
        {"adjacent, class of the one before set", "p.x + p{font-size:30px}",
         [](LaidOut &l) { l.byId("a")->setAttribute(QStringLiteral("class"), QStringLiteral("x")); }},
        {"general sibling, attribute set", "p[title] ~ p{padding-left:30px}",
         [](LaidOut &l) { l.byId("b")->setAttribute(QStringLiteral("title"), QStringLiteral("t")); }},
        {"empty parent filled", "div:empty{height:50px}",
         [](LaidOut &l) {
             // The empty div is laid out while it matches :empty, then filled, so the rule must
             // stop applying.
             l.byId("d")->insertAdjacentHTML(u"beforeEnd", QStringLiteral("<div id=x></div>"));
             (void)l.dump();
             l.byId("x")->insertAdjacentHTML(u"afterBegin", QStringLiteral("<p>in</p>"));
         }},
        {"parent emptied", "div:empty{height:50px}",
         [](LaidOut &l) {
             // The reverse: a filled div is laid out, then its only child goes, so :empty starts
             // to match.
             l.byId("b")->insertAdjacentHTML(u"afterEnd", QStringLiteral("<div id=x><p id=y>in</p></div>"));
             (void)l.dump();
             l.byId("y")->removeNode(true);
         }},
        {"empty rule and first-child rule", "div:empty{height:50px} p:first-child{margin-top:40px}",
         insertBefore("a", "<p>new</p>")},
        {"empty rule, child of a full parent", "div:empty{height:50px} div p{font-size:20px} p#b{color:red}",
         [](LaidOut &l) {
             // Two edits around #b, with a pass between: the new p first follows #b, then takes
             // its place after #a.
             l.byId("b")->insertAdjacentHTML(u"afterEnd", QStringLiteral("<p>new</p>"));
             (void)l.dump();
             l.byId("b")->removeNode(true);
         }},
    };
    // Each sheet is checked twice, against a fresh layout on the same Document and against the
    // document read anew.
    for (const auto &c : cases) {
        const QString html = QStringLiteral("<style>") + QString::fromUtf8(c.sheet) + QStringLiteral("</style>")
            + QString::fromUtf8(paras);
        // The temporary QByteArray lives to the end of this full expression, so the pointer stays
        // valid for the whole call.
        expectSameAsFresh({c.name, html.toUtf8().constData(), c.change});
        // the styles themselves, against the document read anew
        LaidOut l(html, 300, 200);
        (void)l.dump();
        c.change(l);
        // The serialised markup builds a new Document, so nothing left on the edited nodes can
        // make both sides agree.
        LaidOut reread(l.doc->documentElement()->outerHTML(), 300, 200);
        EXPECT_EQ(l.dump().toStdString(), reread.dump().toStdString()) << c.name;
    }
}

// Random insertions, removals and class changes among blocks under rules
// that look at siblings lay out as the document read anew.
TEST(LayoutIncremental, RandomSiblingEditsUnderSiblingRules)
{
    // Every rule depends on a sibling, position or emptiness, so inserts, removals and class
    // changes restyle neighbours.
    const QString sheet = QStringLiteral(
        "<style>p:first-child{margin-top:30px} p:last-child{padding-bottom:20px} h2 + p{font-size:22px}"
        " .x ~ p{padding-left:25px} p:nth-child(3n){margin-left:15px} div:empty{height:12px}"
        " p:first-child + p b{font-size:26px} .h:first-child{display:none}</style>");
    // A bare space piece adds a text node among the blocks; the empty div tests :empty, and class
    // h hides a paragraph when it comes first.
    const QString pieces[] = {
        QStringLiteral("<p>para <b>bold</b></p>"), QStringLiteral("<h2>head</h2>"), QStringLiteral("<p class=x>x</p>"),
        QStringLiteral("<div></div>"),           QStringLiteral("<p class=h>h</p>"), QStringLiteral(" "),
    };
    // Fixed seeds make every run the same, and the failure message names the seed and step.
    for (quint32 seed = 1; seed <= 6; ++seed) {
        QRandomGenerator rng(seed);
        LaidOut l(sheet + QStringLiteral("<div id=d><p>one</p><p>two</p><p>three</p></div>"), 300, 200);
        (void)l.dump();
        Element *d = l.byId("d");
        for (int step = 0; step < 25; ++step) {
            // Children are copied out before the edit, because removal and insertion change the
            // sibling links being walked.
            std::vector<Node *> kids;
            for (Node *c = d->firstChild(); c; c = c->nextSibling())
                kids.push_back(c);
            // 0 removes, 1 sets a class, and 2 or 3 insert; a removal or class change whose
            // condition fails also falls through to an insertion.
            const int what = int(rng.bounded(4));
            // Removal happens only with more than one child, so removal never empties #d.
            if (what == 0 && kids.size() > 1) {
                kids[rng.bounded(int(kids.size()))]->removeNode(true);
            } else if (what == 1 && !kids.empty() && kids.front()->isElement()) {
                if (Element *e = kids[rng.bounded(int(kids.size()))]->asElement())
                    e->setAttribute(QStringLiteral("class"), rng.bounded(2) ? QStringLiteral("x") : QString());
            } else {
                const QString &html = pieces[rng.bounded(int(std::size(pieces)))];
                // Insertion goes at the start when #d is empty, or one time in three. Otherwise it
                // goes after a random element child, or at the end when the chosen child is text.
                if (kids.empty() || rng.bounded(3) == 0)
                    d->insertAdjacentHTML(u"afterBegin", html);
                else if (Node *k = kids[rng.bounded(int(kids.size()))]; k->isElement())
                    static_cast<Element *>(k)->insertAdjacentHTML(u"afterEnd", html);
                else
                    d->insertAdjacentHTML(u"beforeEnd", html);
            }
            // Every step is compared, so a difference is caught at the edit that made it.
            const QString incremental = l.dump();
            LaidOut reread(l.doc->documentElement()->outerHTML(), 300, 200);
            // ASSERT ends the test at the first mismatch and prints the markup that produced it.
            ASSERT_EQ(incremental.toStdString(), reread.dump().toStdString())
                << "seed " << seed << " step " << step << "\n" << l.doc->documentElement()->outerHTML().toStdString();
            // The tree must also stay consistent after every step.
            ASSERT_EQ(l.view->layout().checkTree().join(u'\n').toStdString(), "");
        }
    }
}

// Siblings out of a rule's reach, and siblings whose style stays, keep
// their shaped lines.
TEST(LayoutIncremental, SiblingRulesKeepOtherParagraphsShaped)
{
    // The first sheet has no sibling rules. In each of the others nothing matches before or after
    // #n goes in after #a: there is no h1, #a stays first and #c stays last.
    const char *sheets[] = {
        "p{margin:3px} a:hover{color:red} p.x{color:blue} :root{color:black}",
        "h1 + p{font-size:20px}",
        "p:first-child{margin-top:30px} p:last-child{margin-bottom:30px}",
        "h1 ~ p{font-size:20px}",
    };
    for (const char *sheet : sheets) {
        SCOPED_TRACE(sheet);
        // %1 takes the sheet; the three paragraphs have no white space between them.
        LaidOut l(QStringLiteral("<style>%1</style><div id=d><p id=a>one</p><p id=b>two</p><p id=c>three</p></div>")
                      .arg(QString::fromUtf8(sheet)),
                  300, 200);
        (void)l.dump();
        auto paragraph = [&](const char *id) {
            return l.view->layout().paragraphsOf(l.byId(id)->firstChild()).value(0);
        };
        // Paragraph objects from the first pass, compared by pointer after the insertion.
        const auto *a = paragraph("a"), *b = paragraph("b"), *c = paragraph("c");
        // One paragraph inserted, then laid out by the next dump.
        l.byId("a")->insertAdjacentHTML(u"afterEnd", QStringLiteral("<p id=n>new</p>"));
        (void)l.dump();
        // None of the three neighbours may get a new paragraph object.
        EXPECT_EQ(paragraph("a"), a);
        EXPECT_EQ(paragraph("b"), b);
        EXPECT_EQ(paragraph("c"), c);
    }
}

TEST(LayoutIncremental, TreeCheckerFindsABrokenTree)
{
    LaidOut l(QStringLiteral("<div id=d><p id=a>one</p><p>two</p></div>"), 300, 200);
    // A freshly built layout must give no problems before the tree is damaged.
    EXPECT_TRUE(l.view->layout().checkTree().isEmpty());
    layout::LayoutBox *div = l.view->layout().boxFor(l.byId("d"));
    // Exactly two children: one box for each paragraph.
    ASSERT_TRUE(div && div->children.size() == 2);
    layout::LayoutBox *second = div->children[1].get();
    // a stale mark and a box that lost its parent link
    second->needsLayout = true;
    layout::LayoutBox *first = div->children[0].get();
    first->parent = nullptr;
    // Problems are collected while the tree is damaged.
    const QStringList problems = l.view->layout().checkTree();
    // The damage is undone before the assertions, so an ASSERT that returns early never leaves a
    // broken tree behind.
    first->parent = div;
    second->needsLayout = false;
    // One problem for each of the two corruptions, worded as the next two lines check.
    ASSERT_EQ(problems.size(), 2) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems.join(u'\n').contains(QStringLiteral("parent")));
    EXPECT_TRUE(problems.join(u'\n').contains(QStringLiteral("marked")));
}

TEST(LayoutIncremental, TreeCheckerFindsUsedValuesOutOfStep)
{
    LaidOut l(QStringLiteral("<div id=d><p id=a>one</p><p>two</p></div>"), 300, 200);
    layout::DocumentLayout &dl = l.view->layout();
    EXPECT_TRUE(dl.checkTree().isEmpty());
    layout::LayoutBox *div = dl.boxFor(l.byId("d"));
    ASSERT_TRUE(div && div->children.size() == 2);
    // The state is a reference, so later reads of liveSlots() and slotsGiven() see changes from
    // later passes.
    const layout::LayoutState &state = dl.state();
    // After a pass some slots are in use.
    EXPECT_GT(state.liveSlots(), 0);

    // a box taken out of the tree but alive keeps its slot (the index
    // still names it too)
    std::unique_ptr<layout::LayoutBox> taken = std::move(div->children[1]);
    div->children.pop_back();
    QStringList problems = dl.checkTree();
    EXPECT_TRUE(problems.contains(QStringLiteral("layout state keeps values of a box outside the tree")))
        << problems.join(u'\n').toStdString();
    // The box goes back before the next check, so it starts from a sound tree.
    div->children.push_back(std::move(taken));

    // a box in the tree that no pass reached has none
    auto fresh = std::make_unique<layout::LayoutBox>(layout::LayoutBox::Type::Block, nullptr, div->style);
    fresh->parent = div;
    // The marks are cleared so the checker reports only the missing used values, not a pending
    // layout.
    fresh->needsLayout = fresh->childNeedsLayout = false;
    div->children.push_back(std::move(fresh));
    problems = dl.checkTree();
    div->children.pop_back();
    // Exactly one problem, with exactly this wording.
    EXPECT_EQ(problems.join(u'\n').toStdString(), "anonymous box has no used values");
    // Popping the box destroys it, and the tree is sound again.
    EXPECT_TRUE(dl.checkTree().isEmpty());

    // a removed box gives its slot back, and the next box built takes it:
    // a long session of edits does not grow the state
    const int live = state.liveSlots();
    // Checked right after the removal, with no dump in between: the removed box's slots are
    // already given back.
    l.byId("a")->removeNode(true);
    EXPECT_TRUE(dl.checkTree().isEmpty());
    EXPECT_LT(state.liveSlots(), live);
    // slotsGiven() is the count to compare against after the loop below.
    const int given = state.slotsGiven();
    // Fifty rounds, each inserting a paragraph with a bold child and then removing it, with a pass
    // after each step.
    for (int i = 0; i < 50; ++i) {
        l.byId("d")->insertAdjacentHTML(u"beforeEnd", QStringLiteral("<p id=n>new <b>bold</b></p>"));
        (void)l.dump();
        l.byId("n")->removeNode(true);
        (void)l.dump();
    }
    EXPECT_TRUE(dl.checkTree().isEmpty());
    // At most four new slots across fifty rounds: the boxes built in later rounds take slots given
    // back by earlier ones.
    EXPECT_LE(state.slotsGiven(), given + 4);
}

// Markers drawn from an attribute by attr(): a new value lays out as a
// fresh layout does, whether the marker keeps its width, grows, empties,
// holds white space, or the attribute is read by more than attr().
TEST(LayoutIncremental, GeneratedTextFollowsItsAttribute)
{
    // Both factories copy their string-literal pointers into the closures they return.
    auto set = [](const char *id, const char *name, const char *value) {
        return [=](LaidOut &l) { l.byId(id)->setAttribute(QString::fromUtf8(name), QString::fromUtf8(value)); };
    };
    auto unset = [](const char *id, const char *name) {
        return [=](LaidOut &l) { l.byId(id)->removeAttribute(QString::fromUtf8(name)); };
    };
// The sheet is pasted in by literal concatenation, so it must be a string literal. #a starts with
// bval "1." and #b with "9.".
#define LIST(sheet) "<style>" sheet "</style><div><p id=a bval=1.>one</p><p id=b bval=9.>two words</p><p>three</p></div>"
    // Each case runs through expectSameAsFresh, which compares with a fresh layout and checks the
    // tree.
    const IncrementalCase cases[] = {
        {"same width", LIST("p:before{content:attr(bval);margin-right:5pt}"), set("a", "bval", "2.")},
        {"wider", LIST("p:before{content:attr(bval);margin-right:5pt}"), set("b", "bval", "10.")},
        {"wraps", LIST("p:before{content:attr(bval)}"), set("b", "bval", "a-marker-far-too-long-for-its-line-at-all.")},
        {"emptied", LIST("p:before{content:attr(bval)}"), set("a", "bval", "")},
        {"removed", LIST("p:before{content:attr(bval)}"), unset("a", "bval")},
        {"white space", LIST("p:before{content:attr(bval) '\\9'}"), set("a", "bval", "2 .")},
        {"after", LIST("p:after{content:'(' attr(bval) ')'}"), set("a", "bval", "22")},
        {"rtl", "<style>p:before{content:attr(bval);margin-left:5pt}</style><div dir=rtl><p id=a bval=1.>\xde\x8b\xde\xa8</p></div>",
         set("a", "bval", "\xde\x80.")},
        {"tested by a selector", LIST("p:before{content:attr(bval)} p[bval='2.']{font-size:30px}"), set("a", "bval", "2.")},
        {"tested by a sibling rule", LIST("p:before{content:attr(bval)} p[bval='2.']+p{font-size:30px}"),
         set("a", "bval", "2.")},
        {"presentational", LIST("p:before{content:attr(align)}"), set("a", "align", "center")},
        {"inline element", "<style>span:before{content:attr(bval)}</style><p>x <span id=a bval=1.>one</span> y</p>",
         set("a", "bval", "22.")},
        {"list item", "<style>li:before{content:attr(bval)}</style><ol><li id=a bval=1.>one</li><li>two</li></ol>",
         set("a", "bval", "22.")},
        {"hidden", "<style>p:before{content:attr(bval)}</style><p id=a bval=1. style='display:none'>one</p><p>x</p>",
         set("a", "bval", "22.")},
    };
#undef LIST
    // Cases run in order and each builds its own document.
    for (const IncrementalCase &c : cases)
        expectSameAsFresh(c);
}

// A marker styled as an inline-block with a minimum width (the compose
// view's list rule) takes a new number in the paragraph it has, between its
// isolates and before its filler: the layout is a fresh layout's, whether
// the number fits the minimum width, outgrows it or shrinks back into it,
// in either direction.
TEST(LayoutIncremental, InlineBlockMarkerTakesItsNewNumberInPlace)
{
    struct Case
    {
        const char *name, *dir, *before, *after;
    };
    // The marker is at least 22pt wide. "1." to "2." stays inside that width, while the long run
    // of digits outgrows it and the last ltr case shrinks back.
    const Case cases[] = {
        {"same width", "ltr", "1.", "2."},
        {"wider", "ltr", "9.", "10."},
        {"past the minimum width", "ltr", "1.", "1000000000000."},
        {"back into the minimum width", "ltr", "1000000000000.", "3."},
        {"rtl", "rtl", "1.", "\xde\x80."},
        {"rtl wider", "rtl", "9.", "100000000000."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // %1 sets the direction and %2 the marker. The margin sits on the marker's side toward the
        // text, and the negative text-indent hangs the marker into the 30pt left margin.
        LaidOut l(QStringLiteral("<style>div>p:before{content:attr(bval);display:inline-block;min-width:22pt}"
                                 "div[dir=ltr]>p:before{margin-right:6pt} div[dir=rtl]>p:before{margin-left:6pt}"
                                 "div>p{margin-left:30pt;text-indent:-22pt}</style>"
                                 "<div dir=%1><p id=a bval=\"%2\">one item</p><p id=b bval=x>two</p></div>")
                      .arg(QLatin1String(c.dir), QString::fromUtf8(c.before)),
                  300, 200);
        (void)l.dump();
        // Only #a's marker changes; #b keeps "x".
        l.byId("a")->setAttribute(QStringLiteral("bval"), QString::fromUtf8(c.after));
        // Dump after the renumbering, compared with a fresh layout of the same Document.
        const QString incremental = l.dump();
        RenderedDocument fresh(l.doc.get(), QSizeF(300, 200));
        EXPECT_EQ(incremental.toStdString(), layout::dumpLayout(fresh.layout()).toStdString());
        EXPECT_TRUE(l.view->layout().checkTree().isEmpty());
    }
}

// Renumbered markers that keep their width (the text still inside the
// marker's minimum width) keep their paragraphs' lines and lay the text out
// in them again when it is first read; any other change shapes the
// paragraph anew. Either way lines, carets and the painted page are a fresh
// layout's, in both directions.
TEST(LayoutIncremental, RenumberedMarkerKeepsItsLinesWhileItKeepsItsWidth)
{
    struct Case
    {
        const char *name, *dir, *style;
        // Item ids with their new markers, set in order; the first pair names the item whose lines
        // are checked.
        std::vector<std::pair<const char *, const char *>> bvals; // item, new marker
        // Whether that item keeps its lines still pending after the last marker change.
        bool kept;  // the first changed item keeps its lines
        const char *extra = "";  // before the list
        const char *first = "1.", *second = "2."; // the markers of a and b before
        const char *between = "7."; // the first changed item's marker between two passes
    };
    // Long enough to wrap over several lines at 300px.
    const char *const ltrText = "a longer item that wraps over more than one line in this column";
    // Text for the rtl cases, with "abc 12" and "word" set among it so the lines mix directions.
    const char *const rtlText = "\xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8 abc 12 "
                                "\xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8 \xde\x8b\xde\xa8\xde\x88\xde\xac "
                                "\xde\x80\xde\xa8 \xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8 word";
    const Case cases[] = {
        {"renumbered", "ltr", "", {{"a", "2."}, {"b", "3."}, {"c", "4."}}, true},
        {"a digit more inside the box", "ltr", "", {{"a", "10."}, {"b", "11."}}, true, "", "9.", "10."},
        {"centred", "ltr", "div>p{text-align:center}", {{"a", "2."}, {"b", "3."}}, true},
        {"justified", "ltr", "div>p{text-align:justify}", {{"b", "3."}}, true},
        {"rtl digits", "rtl", "", {{"a", "2."}, {"b", "3."}, {"c", "4."}}, true},
        {"rtl letters", "rtl", "", {{"a", "\xde\x81."}, {"b", "\xde\x82."}}, true, "", "\xde\x80.", "\xde\x81.", "\xde\x83."},
        {"past its box by as much as before", "ltr", "div>p:before{min-width:2pt}", {{"a", "2."}, {"b", "3."}}, true},
        {"rtl past its box by as much as before", "rtl", "div>p:before{min-width:2pt}", {{"a", "2."}}, true},
        {"further past its box", "ltr", "div>p:before{min-width:2pt}", {{"a", "10."}}, false},
        {"grows past its box", "ltr", "", {{"a", "100000000000."}}, false},
        {"rtl grows past its box", "rtl", "", {{"a", "100000000000."}}, false},
        {"digits to Thaana letters", "ltr", "", {{"a", "\xde\x80."}}, false},
        {"marker restyled by its number", "ltr", "div>p[bval=\"2.\"]:before{color:red}", {{"a", "2."}}, false},
        {"beside a float", "ltr", "", {{"a", "2."}}, false, "<div style='float:left;width:40px;height:300px'></div>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Chooses the item text; the markup's direction comes from c.dir.
        const bool rtl = QLatin1String(c.dir) == QLatin1String("rtl");
        const QString text = QString::fromUtf8(rtl ? rtlText : ltrText);
        // %1 adds the case's own rules, %2 puts extra markup before the list, and %3 sets the
        // direction.
        QString html = QStringLiteral("<style>div>p:before{content:attr(bval);display:inline-block;min-width:22pt}"
                                      "div[dir=ltr]>p:before{margin-right:6pt} div[dir=rtl]>p:before{margin-left:6pt}"
                                      "div>p{margin-left:30pt;text-indent:-22pt}%1</style>%2<div dir=%3>")
                           .arg(QLatin1String(c.style), QLatin1String(c.extra), QLatin1String(c.dir));
        // In this second arg() chain, %1 is the item text shared by #a and #b, and %2 and %3 are
        // their first markers; #c stays short with "3.".
        html += QStringLiteral("<p id=a bval=\"%2\">%1</p><p id=b bval=\"%3\">%1</p><p id=c bval=\"3.\">short</p></div>")
                    .arg(text, QString::fromUtf8(c.first), QString::fromUtf8(c.second));
        // 400px tall, so both long items fit on the page.
        LaidOut l(html, 300, 400);
        (void)l.dump();
        // Each new marker is set without a pass between, so one pass sees them all.
        for (const auto &[id, bval] : c.bvals)
            l.byId(id)->setAttribute(QStringLiteral("bval"), QString::fromUtf8(bval));
        // twice before anything reads the text: the lines kept first stay
        l.byId(c.bvals.front().first)->setAttribute(QStringLiteral("bval"), QString::fromUtf8(c.between));
        (void)l.dump();
        l.byId(c.bvals.front().first)->setAttribute(QStringLiteral("bval"), QString::fromUtf8(c.bvals.front().second));
        layout::DocumentLayout &dl = l.view->layout();
        // ensureLayout runs the pass without reading the text the way a dump does, so kept lines
        // are still pending when inspected.
        dl.ensureLayout();
        // The inline content of the first changed item's box; a missing box or content fails the
        // ASSERT below.
        const layout::InlineContent *ic = dl.boxFor(l.byId(c.bvals.front().first))->inlines.get();
        ASSERT_TRUE(ic);
        // Pending lines are left exactly when the case expects the lines to be kept.
        EXPECT_EQ(!ic->pendingLines.empty(), c.kept);

        RenderedDocument fresh(l.doc.get(), QSizeF(300, 400));
        // This dump reads the text, so pending lines are laid out again before the comparison.
        EXPECT_EQ(l.dump().toStdString(), layout::dumpLayout(fresh.layout()).toStdString());
        EXPECT_EQ(dl.checkTree().join(u'\n').toStdString(), "");
        // carets at every position of the items' text
        for (const char *id : {"a", "b", "c"}) {
            // Every offset from 0 to the text's length, both ends included.
            Node *t = l.byId(id)->firstChild();
            for (int i = 0; i <= int(t->asText()->length()); ++i)
                ASSERT_EQ(dl.caretRect(t, i), fresh.layout().caretRect(t, i)) << id << " at " << i;
        }
        // and the page as painted, markers included
        auto paint = [](layout::DocumentLayout &layout) {
            // Both layouts are painted onto the same white 300 by 400 image and compared pixel for
            // pixel.
            QImage img(300, 400, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::white);
            QPainter p(&img);
            DocumentPainter(layout).paint(&p, QRectF(0, 0, 300, 400), {});
            return img;
        };
        // QImage equality compares size, format and every pixel.
        EXPECT_TRUE(paint(dl) == paint(fresh.layout()));
    }
}

// Style sheets are told apart by tag name without making the upper-case
// name; the answer is the name's, whatever letters it holds.
TEST(LayoutIncremental, StyleSheetTagsAsTheirUpperCaseNames)
{
    // Elements are created on this document; the source only answers questions about them.
    auto doc = Document::fromHtml(QStringLiteral("<p>x</p>"));
    layout::DomLayoutSource source(doc.get());
    // Names in mixed case, near misses and non-ASCII spellings that upper-case to ASCII names.
    const QString names[] = {QStringLiteral("style"), QStringLiteral("STYLE"), QStringLiteral("Link"),
                             QStringLiteral("styles"), QStringLiteral("styl"), QStringLiteral("p"),
                             QString::fromUtf8("\xc5\xbftyle"), // long s: upper-cases to S
                             QString::fromUtf8("l\xc4\xb1nk"),   // dotless i: upper-cases to I
                             QString::fromUtf8("st\xc3\xbfle")};
    for (const QString &name : names) {
        const Element *e = doc->createElement(name);
        // For each name, hasTagName must agree with comparing tagName() to the upper-case string,
        // including the empty one.
        for (const char *upper : {"STYLE", "LINK", ""})
            EXPECT_EQ(source.hasTagName(e, QLatin1StringView(upper)), source.tagName(e) == QLatin1StringView(upper))
                << name.toStdString() << " " << upper;
    }
    // The text node inside the body's first paragraph.
    const Node *text = doc->body()->firstChild()->firstChild();
    // A text node matches only the empty name.
    EXPECT_TRUE(source.hasTagName(text, QLatin1StringView("")));
    EXPECT_FALSE(source.hasTagName(text, QLatin1StringView("STYLE")));
}

// An absolute box is placed by its containing block after the boxes between
// them are laid out: after an edit next to it, the document's and its boxes'
// scroll extents are a fresh layout's, not grown by where the box was last
// placed.
TEST(LayoutIncremental, ScrollExtentsAfterAnEditAreAFreshLayouts)
{
    // the box (#x) goes before the paragraph that is edited
    struct Box
    {
        // Label printed by SCOPED_TRACE.
        const char *name;
        // Markup put before the edited paragraph; it holds #x.
        const char *before;
        // Closes any elements opened in before.
        const char *after;
    };
    // The first four place #x directly in the body; in the last, its parent is the inner static
    // div, and the relative div is its containing block.
    const Box boxes[] = {
        {"page wide", "<div id=x style='position:absolute; width:100%'></div>", ""},
        {"stretched", "<div id=x style='position:absolute; left:0; right:0'></div>", ""},
        {"narrow", "<div id=x style='position:absolute; width:50px'></div>", ""},
        {"fixed", "<div id=x style='position:fixed; width:100%; height:30px'></div>", ""},
        {"in a positioned block",
         "<div style='position:relative'><div><div id=x style='position:absolute; width:400px; height:500px'></div>",
         "</div></div>"},
    };
    // Three kinds of edit to #a: a style attribute, its text, and a new paragraph after it.
    const std::pair<const char *, std::function<void(LaidOut &)>> edits[] = {
        {"attribute",
         [](LaidOut &l) { l.byId("a")->setAttribute(QStringLiteral("style"), QStringLiteral("color: green")); }},
        {"text", [](LaidOut &l) { setText(l, "a", "other words, again long enough to wrap over a few lines"); }},
        {"new paragraph",
         [](LaidOut &l) { l.byId("a")->insertAdjacentHTML(u"afterEnd", QStringLiteral("<p>a new paragraph</p>")); }},
    };
    // Reports the document's size, the body's scroll size and the scroll size of #x's parent, so
    // every extent is compared at once.
    auto extents = [](RenderedDocument &view, Document *doc) {
        const Element *parent = doc->getElementById(QStringLiteral("x"))->parentElement();
        return QStringLiteral("document %1x%2, body %3x%4, box's parent %5x%6")
            .arg(view.layout().documentWidth())
            .arg(view.layout().documentHeight())
            .arg(view.scrollWidth(doc->body()))
            .arg(view.scrollHeight(doc->body()))
            .arg(view.scrollWidth(parent))
            .arg(view.scrollHeight(parent))
            .toStdString();
    };
    // Every box is paired with every edit, each pair in its own document.
    for (const Box &box : boxes) {
        for (const auto &[edit, change] : edits) {
            SCOPED_TRACE(std::string(box.name) + ", " + edit);
            // At 300 by 150 the paragraph runs past the bottom of the page, so the document
            // scrolls.
            LaidOut l(QString::fromUtf8(box.before)
                          + QStringLiteral("<p id=a>long text that wraps over the lines of the page, long enough to "
                                           "need a good few of them, and more of them than the page has room for "
                                           "from its top to its bottom, so that it scrolls down</p>")
                          + QString::fromUtf8(box.after),
                      300, 150);
            (void)l.dump();
            change(l);
            // Extents after the incremental pass, taken before a fresh layout is built on the same
            // Document.
            const std::string incremental = extents(*l.view, l.doc.get());
            RenderedDocument fresh(l.doc.get(), QSizeF(300, 150));
            // Both sides must report the same extents, as text.
            EXPECT_EQ(incremental, extents(fresh, l.doc.get()));
        }
    }
}
