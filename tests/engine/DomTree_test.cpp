/*
 * Tests the DOM tree: parsing of legacy and HTML5 markup, serialisation round trips, lookups,
 * inner and outer HTML and text, removal and replacement, the cascade, child index bookkeeping
 * under random edits, and the document's list of style sheets. Most tests parse a string with
 * Document::fromHtml, find elements by id, act on them and compare the result with serialised HTML
 * or text. The helper outline renders a subtree as an indented listing, so two parses can be
 * compared by structure rather than by their serialised form. The randomised test uses fixed
 * seeds, so any failure reproduces.
 */
#include "engine/css/ComputedStyle.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/CurrentStyle.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>

using namespace mirevo::engine;

namespace {

// The tree as a compact outline: tags, attributes, text; for comparing the
// trees of two parses.
QString outline(const Node *n)
{
    QString out;
    // Pre-order walk bounded by n, so it stops at the end of n's subtree; n itself comes first, at
    // depth zero.
    for (const Node *c = n; c; c = c->nextInPreOrder(n)) {
        int depth = 0;
        // Depth is the number of parentElement steps up to n, so a grandchild of n is indented by
        // two spaces.
        for (const Node *p = c; p != n; p = p->parentElement())
            ++depth;
        out += QString(depth, u' ');
        if (const Element *e = c->asElement()) {
            out += e->tagName();
            // Attributes are written in their stored order, so a change of order between two
            // parses shows up as a difference.
            for (const Attribute &a : e->attributes())
                out += u' ' + a.name + u'=' + a.value;
        } else if (const Text *t = c->asText()) {
            out += u'"' + t->data() + u'"';
        } else {
            // Any node that is neither element nor text is written as a comment holding its
            // textContent.
            out += QStringLiteral("<!--") + c->textContent() + QStringLiteral("-->");
        }
        out += u'\n';
    }
    return out;
}

} // namespace

TEST(DomTree, RoundTripKeepsTheTree)
{
    const char *cases[] = {
        "<p>plain</p>",
        "<table><tr><td>a</td><td colspan=2>b</td></tr></table>",
        "<FONT face=\"MV Boli\" size=4 color=#ff0000>ދިވެހި text</FONT>",
        "<div id=listcover olist><p listitem class=QW_ABCDEFGHIJK>item</p></div>",
        "<span unselectable=\"on\" bval=\"1\" toc FP=yes>x</span>",
        "<img src=\"res://x.png\" DefaultWidth=210 DefaultHeight=150 border=0>",
        "<p dir=rtl>ހެލޯ &amp; &lt;tag&gt; &quot;q&quot; a&nbsp;b</p>",
        "<p title='a \"quoted\" &amp; value'>t</p>",
        "<style>.QW_A { color: red } DIV[dir=ltr]>P {margin:0}</style><p class=QW_A>x</p>",
        "<!-- note --><p>after<br>break</p>",
        "<ul><li>one<li>two</ul><pre>\n  keep  spaces</pre>",
        "<script>if (a < b) alert('x')</script><p onclick=\"evil()\">c</p>",
    };
    // Each case is parsed, serialised and parsed again. The two trees must match, and the second
    // serialisation must equal the first, so one pass through toHtml already reaches a stable
    // form.
    for (const char *html : cases) {
        auto d1 = Document::fromHtml(QString::fromUtf8(html));
        const QString once = d1->toHtml();
        auto d2 = Document::fromHtml(once);
        EXPECT_EQ(outline(d1->documentElement()), outline(d2->documentElement())) << html;
        EXPECT_EQ(once, d2->toHtml()) << html;
    }
}

TEST(DomTree, ParsesLegacyMarkupAsWritten)
{
    auto doc = Document::fromHtml(QStringLiteral(
        "<table><tr><td>x</td></tr></table>"
        "<img src=a.png DefaultWidth=210><span FP=yes unselectable=on>s</span>"));
    // HTML5 rules give the table its TBODY.
    Element *table = doc->getElementsByTagName(u"table").value(0);
    ASSERT_TRUE(table);
    // The lookup by lowercase "table" finds the element, and tagName reports it upper-cased, so
    // tag matching ignores case.
    EXPECT_EQ(table->firstElementChild()->tagName(), u"TBODY");
    Element *img = doc->getElementsByTagName(u"IMG").value(0);
    ASSERT_TRUE(img);
    // Index 1 because src comes first. The name keeps its written case, while getAttribute ignores
    // case and outerHTML writes the name as written, with the value quoted.
    EXPECT_EQ(img->attributes()[1].name, u"DefaultWidth");
    EXPECT_EQ(img->getAttribute(u"defaultwidth"), u"210");
    EXPECT_TRUE(img->outerHTML().contains(u"DefaultWidth=\"210\""));
    Element *span = doc->getElementsByTagName(u"span").value(0);
    EXPECT_EQ(span->getAttribute(u"fp"), u"yes");
    EXPECT_EQ(span->getAttribute(u"UNSELECTABLE"), u"on");
}

TEST(DomTree, LookupByIdTagAndName)
{
    auto doc = Document::fromHtml(QStringLiteral(
        "<span id=qwpno>1</span><p name=parablock>a</p><div><span name=qwpno>2</span></div>"
        "<p id=x>b</p>"));
    EXPECT_EQ(doc->getElementById(u"x")->innerText(), u"b");
    EXPECT_EQ(doc->getElementById(u"none"), nullptr);
    // By name also finds ids, in document order.
    const ElementList named = doc->getElementsByName(u"qwpno");
    ASSERT_EQ(named.size(), 2);
    EXPECT_EQ(named[0]->innerText(), u"1");
    EXPECT_EQ(named[1]->innerText(), u"2");
    const ElementList ps = doc->getElementsByTagName(u"P");
    ASSERT_EQ(ps.size(), 2);
    EXPECT_EQ(ps[1]->id(), u"x");
    // The body holds the four top-level elements; the second span sits inside the div, so it is
    // not counted here.
    EXPECT_EQ(doc->body()->children().size(), 4);
}

TEST(DomTree, UniqueNumberSurvivesRemovalAndIsNeverReused)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=a>a</p><p id=b>b</p>"));
    Element *a = doc->getElementById(u"a");
    const int n = a->uniqueNumber();
    EXPECT_NE(n, doc->getElementById(u"b")->uniqueNumber());
    // removeNode(true) detaches a together with its subtree but keeps the object, so it can be
    // inserted again below.
    a->removeNode(true);
    Element *fresh = doc->createElement(QStringLiteral("p"));
    // A new element does not take the number of a detached one.
    EXPECT_NE(fresh->uniqueNumber(), n);
    doc->body()->appendChild(a);
    EXPECT_EQ(a->uniqueNumber(), n);
    // Once a is back in the tree, the lookup by number finds it again.
    EXPECT_EQ(doc->elementByUniqueNumber(n), a);
}

TEST(DomTree, InnerHtmlParsesInContextAndOuterHtmlReplaces)
{
    auto doc = Document::fromHtml(QStringLiteral("<table><tbody id=tb></tbody></table><div id=d></div>"));
    Element *tb = doc->getElementById(u"tb");
    // Parsed in the TBODY's context, so TR and TD are kept; in paragraph context a TD loses its
    // tags (see the last case of FragmentsParseInTheirContext). The call reports success as a
    // bool.
    ASSERT_TRUE(tb->setInnerHTML(QStringLiteral("<tr><td>1</td></tr>")));
    ASSERT_EQ(tb->rows().size(), 1);
    EXPECT_EQ(tb->rows()[0]->cells().size(), 1);

    Element *d = doc->getElementById(u"d");
    d->setInnerHTML(QStringLiteral("<b>bold</b> and <i>it</i>"));
    EXPECT_EQ(d->innerHTML(), u"<b>bold</b> and <i>it</i>");
    EXPECT_EQ(d->innerText(), u"bold and it");
    // setOuterHTML replaces the element itself and leaves its siblings in place.
    d->firstElementChild()->setOuterHTML(QStringLiteral("<u>under</u>"));
    EXPECT_EQ(d->innerHTML(), u"<u>under</u> and <i>it</i>");
}

TEST(DomTree, InnerTextSetMakesLineBreaks)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>x</p>"));
    Element *p = doc->getElementById(u"p");
    // The CRLF becomes a BR and markup characters are escaped as text. Reading innerText turns the
    // BR back into \r\n, so the exact string comes back.
    p->setInnerText(QStringLiteral("one\r\ntwo <b>"));
    EXPECT_EQ(p->innerHTML(), u"one<br>two &lt;b&gt;");
    EXPECT_EQ(p->innerText(), u"one\r\ntwo <b>");
}

TEST(DomTree, TreesBuiltThroughTheDomWriteBackTheSame)
{
    auto doc = Document::fromHtml(QStringLiteral("<pre id=pre></pre><p id=p></p>"));
    Element *pre = doc->getElementById(u"pre");
    // The HTML parser drops one newline right after a PRE start tag, so this leading newline
    // survives the reparse only if serialisation accounts for it.
    pre->appendChild(doc->createTextNode(QStringLiteral("\nfirst line kept")));
    Element *p = doc->getElementById(u"p");
    p->setAttribute(QStringLiteral("title"), QStringLiteral("a\"b&c<d>"));
    // Names that cannot be written as markup: after the reparse only id and title remain, so these
    // two are not carried through.
    p->setAttribute(QStringLiteral("bad name"), QStringLiteral("x"));
    p->setAttribute(QStringLiteral("x>y"), QStringLiteral("x"));
    // Text that looks like markup, an entity name and a raw non-breaking space must come back as
    // the same characters, so all of them must be escaped on output.
    p->appendChild(doc->createTextNode(QStringLiteral("</p><script>&nbsp;") + QChar(0xA0)));
    // Comment data holding "--" and ending in "-" must still reparse as a single comment, the last
    // child.
    p->appendChild(doc->createComment(QStringLiteral("a -- b -")));
    auto again = Document::fromHtml(doc->toHtml());
    EXPECT_EQ(again->getElementById(u"pre")->textContent(), u"\nfirst line kept");
    Element *p2 = again->getElementById(u"p");
    EXPECT_EQ(p2->getAttribute(u"title"), u"a\"b&c<d>");
    EXPECT_EQ(p2->attributes().size(), 2u);
    EXPECT_EQ(p2->firstChild()->asText()->data(), QStringLiteral("</p><script>&nbsp;") + QChar(0xA0));
    EXPECT_TRUE(p2->lastChild()->isComment());
}

TEST(DomTree, RemoveNodeShallowKeepsChildren)
{
    auto doc = Document::fromHtml(QStringLiteral("<p id=p>a<span id=s>b<i>c</i></span>d</p>"));
    // removeNode(false) takes out only the span; its children move into its place, in order.
    doc->getElementById(u"s")->removeNode(false);
    EXPECT_EQ(doc->getElementById(u"p")->innerHTML(), u"ab<i>c</i>d");
    Element *p = doc->getElementById(u"p");
    Element *h = doc->createElement(QStringLiteral("h1"));
    // h takes p's place and p is detached. Body ends up holding only an empty h1, so p's children
    // are not moved over.
    p->replaceNode(h);
    EXPECT_EQ(doc->body()->innerHTML(), u"<h1></h1>");
    EXPECT_FALSE(p->isConnected());
}

TEST(DomCascade, ImportantClassBeatsDefaultRuleOtherwiseDefaultWins)
{
    // DIV[dir=ltr]>P has one attribute and two type selectors, so it is more specific than .QW_A.
    // Specificity alone decides color, but the !important margin-top from the class wins. Element
    // b has no class, so it keeps the 3pt from the more specific rule.
    auto doc = Document::fromHtml(QStringLiteral(
        "<style id=qwdefaults>DIV[dir=ltr]>P {margin-top: 3pt; color: green}</style>"
        "<style>.QW_A {margin-top: 9pt !important; color: red}</style>"
        "<div dir=ltr><p id=a class=QW_A>a</p><p id=b>b</p></div>"));
    Element *a = doc->getElementById(u"a");
    EXPECT_EQ(a->currentStyle()[u"marginTop"], u"9pt");
    EXPECT_EQ(a->currentStyle()[u"color"], u"green"); // higher specificity wins without !important
    EXPECT_EQ(doc->getElementById(u"b")->currentStyle()[u"marginTop"], u"3pt");
    EXPECT_NEAR(a->computedStyle().margin[EdgeTop].value, 12.0f, 0.01f); // 9pt = 12px
}

TEST(DomTree, FragmentsParseInTheirContext)
{
    auto doc = Document::fromHtml(QStringLiteral(
        "<table id=t><tbody id=tb><tr id=tr><td>x</td></tr></tbody></table><select id=s></select>"
        "<style id=st></style><p id=p></p>"));
    struct Case {
        const char *id;
        const char *html;
        const char *expected;
    };
    const Case cases[] = {
        {"t", "<tr><td>1</td></tr>", "<tbody><tr><td>1</td></tr></tbody>"},
        {"tb", "<tr><td>2</td></tr>", "<tr><td>2</td></tr>"},
        {"tr", "<td>3</td><th>4</th>", "<td>3</td><th>4</th>"},
        {"s", "<option>o</option>", "<option>o</option>"},
        {"st", "p > b {color: red}", "p > b {color: red}"},
        {"p", "a<div>b</div>", "a<div>b</div>"},
        {"p", "<td>cell outside a table</td>", "cell outside a table"},
    };
    for (const Case &c : cases) {
        // Each case starts from the initial markup, loaded again into the same document, so the
        // ids looked up next refer to fresh elements.
        doc->load(doc->toHtml().isEmpty() ? QString() : QStringLiteral(
            "<table id=t><tbody id=tb><tr id=tr><td>x</td></tr></tbody></table><select id=s></select>"
            "<style id=st></style><p id=p></p>"));
        Element *e = doc->getElementById(QString::fromUtf8(c.id));
        ASSERT_TRUE(e) << c.id;
        ASSERT_TRUE(e->setInnerHTML(QString::fromUtf8(c.html))) << c.id;
        EXPECT_EQ(e->innerHTML(), QString::fromUtf8(c.expected)) << c.id;
    }
}

TEST(DomTree, CreateElementTakesOldStyleMarkup)
{
    auto doc = Document::fromHtml(QString());
    // createElement also accepts a whole start tag with attributes; the new element is not
    // attached anywhere.
    Element *p = doc->createElement(QStringLiteral("<P dir=rtl name=parablock>"));
    EXPECT_EQ(p->tagName(), u"P");
    EXPECT_EQ(p->getAttribute(u"dir"), u"rtl");
    EXPECT_EQ(p->getAttribute(u"name"), u"parablock");
    EXPECT_EQ(p->parentElement(), nullptr);
    // The tag is given in capitals, but outerHTML writes it in lowercase.
    EXPECT_EQ(doc->createElement(QStringLiteral("SPAN"))->outerHTML(), u"<span></span>");
    // Characters that cannot be part of a name are dropped, leaving "ascript", so the string
    // cannot add markup.
    EXPECT_EQ(doc->createElement(QStringLiteral("a\"><script"))->localName(), u"ascript");
}

TEST(DomTree, InnerTextOfBlocksBreaksAndCells)
{
    struct Case {
        const char *html;
        const char *text;
    };
    // Block boundaries and BR give \r\n, and runs of whitespace collapse to one space. Cells are
    // separated by tabs and rows by line breaks, PRE keeps its spaces and bare \n, and script and
    // style add nothing. Nested list items each get a line, and an empty body gives an empty
    // string.
    const Case cases[] = {
        {"<p>a</p><p>b</p>", "a\r\nb"},
        {"a <b> b</b>  c\n d", "a b c d"},
        {"<div>x<br>y</div>z", "x\r\ny\r\nz"},
        {"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", "1\t2\r\n3"},
        {"<pre>a\n  b</pre>", "a\n  b"},
        {"<p>ދިވެހި <span>text</span></p><script>x()</script><style>p{}</style>", "ދިވެހި text"},
        {"<ul><li>one<ul><li>two</li></ul></li></ul>", "one\r\ntwo"},
        {"", ""},
    };
    for (const Case &c : cases) {
        auto doc = Document::fromHtml(QString::fromUtf8(c.html));
        EXPECT_EQ(doc->body()->innerText(), QString::fromUtf8(c.text)) << c.html;
    }
}

// A child's index and a node's child count stay right through inserts,
// removals and moves in long lists, whatever was asked before.
TEST(DomTree, ChildIndexesAndCountsFollowEveryChange)
{
    // Reference index found by counting earlier siblings; indexInParent must always agree with it.
    auto naiveIndex = [](const Node *n) {
        int i = 0;
        for (const Node *c = n->previousSibling(); c; c = c->previousSibling())
            ++i;
        return i;
    };
    auto naiveCount = [](const Node *n) {
        int i = 0;
        for (const Node *c = n->firstChild(); c; c = c->nextSibling())
            ++i;
        return i;
    };
    // Ten fixed seeds make each run repeatable, and every assertion reports the seed and step.
    for (quint32 seed = 1; seed <= 10; ++seed) {
        QRandomGenerator rng(seed);
        auto doc = Document::fromHtml(QStringLiteral("<body><div id=a></div><div id=b></div></body>"));
        Element *lists[] = {doc->getElementById(u"a"), doc->getElementById(u"b")};
        // List a starts with 40 P children and list b starts empty.
        for (int i = 0; i < 40; ++i)
            lists[0]->appendChild(doc->createElement(QStringLiteral("p")));
        // Picks a random child by walking siblings rather than by index, so choosing a node does
        // not depend on what is being tested; an empty list gives null.
        auto childAt = [&](Element *list) -> Node * {
            const int n = naiveCount(list);
            if (n == 0)
                return nullptr;
            Node *c = list->firstChild();
            for (int k = rng.bounded(n); k > 0; --k)
                c = c->nextSibling();
            return c;
        };
        auto check = [&](Node *c, int step) {
            // Nodes with no parent, such as one just removed in case 1, are skipped.
            if (c && c->parentNode()) {
                ASSERT_EQ(c->indexInParent(), naiveIndex(c)) << "seed " << seed << " step " << step;
            }
        };
        for (int step = 0; step < 300; ++step) {
            Element *list = lists[rng.bounded(2)];
            check(childAt(list), step);  // leaves a hint somewhere
            Node *target = childAt(list);
            // One time in four there is no reference; otherwise it is a child of either list.
            Node *reference = rng.bounded(4) ? childAt(lists[rng.bounded(2)]) : nullptr;
            switch (rng.bounded(5)) {
            case 0:
                // The reference is used only if it is in this list; otherwise a null reference
                // appends.
                list->insertBefore(doc->createElement(QStringLiteral("p")), reference && reference->parentNode() == list ? reference : nullptr);
                break;
            case 1:
                if (target)
                    list->removeChild(target);
                break;
            case 2:  // a move, within the list or to the other
                // Moves target before reference, inside the reference's parent, which may be the
                // other list.
                if (target && reference && reference != target)
                    reference->parentNode()->insertBefore(target, reference);
                break;
            case 3:
                if (target)
                    lists[rng.bounded(2)]->appendChild(target);
                break;
            case 4:
                // With a null target, insertBefore appends.
                list->insertBefore(doc->createTextNode(QStringLiteral("t")), target);
                break;
            }
            // Both child counts are compared after every step.
            for (Element *l : lists)
                ASSERT_EQ(l->childNodeCount(), naiveCount(l)) << "seed " << seed << " step " << step;
            check(childAt(lists[0]), step);
            check(childAt(lists[1]), step);
            check(target, step);
            // Every 25 steps, starting at step 0, the index of every child of both lists is
            // checked.
            if (step % 25 == 0)
                for (Element *l : lists)
                    for (Node *c = l->firstChild(); c; c = c->nextSibling())
                        check(c, step);
        }
    }
}

// The sheets a document lists are those of the STYLE elements in its tree,
// in tree order, however the elements came, went or moved.
TEST(DomTree, StyleSheetsFollowTheirElementsInTreeOrder)
{
    auto doc = Document::fromHtml(QStringLiteral(
        "<head><style id=h>p {color: red}</style></head><body><p id=p>x</p><div id=d><style id=n>b {}</style></div>"
        "<p id=q>y</p></body>"));
    auto other = Document::fromHtml(QStringLiteral("<body><div id=o><style id=m>i {}</style><p>z</p></div>"
                                                   "<style id=r>u {}</style><p id=last>w</p></body>"));
    // Expected order: the ids of the STYLE elements met in a pre-order walk of the tree.
    auto walked = [](Document &d) {
        QStringList ids;
        for (Node *n = d.documentElement(); n; n = n->nextInPreOrder())
            if (Element *e = n->asElement(); e && e->hasTagName(QLatin1StringView("style")))
                ids.append(e->getAttribute(u"id"));
        return ids;
    };
    // Actual order: the ids of the owner elements of the sheets the document lists.
    auto listed = [](Document &d) {
        QStringList ids;
        for (StyleSheet *s : d.styleSheets())
            ids.append(s->ownerElement()->getAttribute(u"id"));
        return ids;
    };
    // Creates an unattached STYLE element with the given id.
    auto styleElement = [&](const char *id) {
        Element *e = doc->createElement(QStringLiteral("STYLE"));
        e->setAttribute(QStringLiteral("id"), QString::fromLatin1(id));
        return e;
    };
    struct Step {
        const char *name;
        std::function<void()> apply;
        QStringList expected;
    };
    Element *kept = nullptr;
    // Steps run in order on shared state, so each expected list includes the effects of all
    // earlier steps. For example, moving div d to the end keeps n last, so that list does not
    // change.
    const Step steps[] = {
        {"as parsed", [] {}, {"h", "n"}},
        {"one made and not inserted", [&] { kept = styleElement("loose"); }, {"h", "n"}},
        {"inserted before all others", [&] { doc->body()->parentNode()->insertBefore(kept, doc->head()); },
         {"loose", "h", "n"}},
        {"a nested one moved to the end", [&] { doc->body()->appendChild(doc->getElementById(u"d")); },
         {"loose", "h", "n"}},
        {"one inserted between", [&] { doc->body()->insertBefore(styleElement("mid"), doc->getElementById(u"q")); },
         {"loose", "h", "mid", "n"}},
        {"a subtree holding one taken from another document",
         [&] { doc->body()->insertBefore(other->getElementById(u"o"), doc->getElementById(u"p")); },
         {"loose", "h", "m", "mid", "n"}},
        {"a run holding one taken from another document",
         [&] { doc->getElementById(u"p")->appendRun(other->getElementById(u"r"), other->getElementById(u"last")); },
         {"loose", "h", "m", "r", "mid", "n"}},
        {"one removed", [&] { doc->head()->parentNode()->removeChild(kept); }, {"h", "m", "r", "mid", "n"}},
        {"a name that only upper-cases to STYLE",
         [&] { doc->body()->appendChild(doc->createElement(QStringLiteral("\u017Ftyle"))); },
         {"h", "m", "r", "mid", "n"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.apply();
        EXPECT_EQ(listed(*doc), s.expected);
        EXPECT_EQ(walked(*doc), s.expected);
        // The other document's list must follow its losses too; once m and r have moved out, it is
        // empty.
        EXPECT_EQ(listed(*other), walked(*other));
    }
    EXPECT_TRUE(other->styleSheets().isEmpty());
}
