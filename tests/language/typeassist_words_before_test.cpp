// The words before the caret, read from the caret's block, against the
// answer of moving a range over the whole document's text.
#include "engine/dom/Document.h"
#include "engine/editing/TextRange.h"
#include "engine/editing/WordsBefore.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <memory>

using namespace mirevo::engine;

namespace {

// Wraps a body fragment in html and body tags, so each case writes only the body's markup; the
// caller owns the returned document.
std::unique_ptr<Document> doc(const QString &body)
{
    return Document::fromHtml(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"));
}

// Gives a collapsed range over the body with both ends at p, which is how both WordsBefore and
// wholeScopeAnswer are handed the caret.
TextRange caretAt(Document *d, const DomPosition &p)
{
    TextRange r(d, d->body());
    r.setRange(p, p);
    return r;
}

// Gives the reference answer: move the start back by `words` word units over the whole body, then
// trim. For example, with the caret after "the cat " and 1 word, the range reads "cat ", which is
// trimmed to "cat".
QString wholeScopeAnswer(const TextRange &range, int words)
{
    // moveStart changes the range it is called on, so it works on a copy and the caller's caret is
    // left as it was.
    TextRange r = range.duplicate();
    r.moveStart(QStringLiteral("word"), -words);
    return r.text().trimmed();
}

// Every boundary point under the body: each offset of each text node and
// each child index of each element.
QList<DomPosition> allPositions(Document *d)
{
    QList<DomPosition> out;
    Element *body = d->body();
    // The preorder walk is bounded by body, so it never leaves the body's subtree; comment nodes
    // add no positions because they are neither text nor element.
    for (Node *n = body; n; n = n->nextInPreOrder(body)) {
        if (Text *t = n->asText()) {
            // The bound is <=, so the offset after the last character is included: a text "abc"
            // yields offsets 0 to 3.
            for (int i = 0; i <= t->length(); ++i)
                out.append({n, i});
        } else if (n->isElement()) {
            // Child indexes run from 0 to childNodeCount inclusive, so an empty element still
            // yields one position, index 0.
            for (int i = 0; i <= n->childNodeCount(); ++i)
                out.append({n, i});
        }
    }
    return out;
}

// The first failing position, described; empty when all agree.
QString firstDifference(Document *d)
{
    // Every position is tried with both 1 and 2 words, and the loop returns at the first mismatch,
    // so a failure reports a single place.
    for (const DomPosition &p : allPositions(d)) {
        const TextRange r = caretAt(d, p);
        for (int words : {1, 2}) {
            const QString want = wholeScopeAnswer(r, words), got = WordsBefore(r, words);
            if (want != got) {
                // allPositions yields only text and element nodes, so one of asText() or
                // asElement() applies here.
                const QString where = p.node->isText() ? QStringLiteral("text \"%1\"").arg(p.node->asText()->data())
                                                       : QStringLiteral("<%1>").arg(p.node->asElement()->tagName());
                // Reads, for example, text "one two" offset 3, 2 words: want "one" got "".
                return QStringLiteral("%1 offset %2, %3 words: want \"%4\" got \"%5\"")
                    .arg(where)
                    .arg(p.offset)
                    .arg(words)
                    .arg(want, got);
            }
        }
    }
    // An empty string means every position agreed; the tests compare against "".
    return {};
}

// Returns the first text node in body preorder whose data contains s, or nullptr when there is
// none; the table test asserts it was found.
Text *textContaining(Document *d, const QString &s)
{
    Element *body = d->body();
    for (Node *n = body; n; n = n->nextInPreOrder(body))
        if (Text *t = n->asText(); t && t->data().contains(s))
            return t;
    return nullptr;
}

} // namespace

// Each hand-written case is checked against its fixed expectations and also against the whole-text
// answer, so the reference itself is pinned down as well.
TEST(TypeAssistWordsBefore, AnswersAsTheWholeTextDoes)
{
    struct Case
    {
        const char *name;
        const char *body;
        const char *after;   // the caret goes right after this text
        const char *last;    // LastWordBeforeCaret
        const char *lastTwo; // LastTwoWordsBeforeCaret
    };
    const Case cases[] = {
        {"inside a word", "<p>the cat sa</p>", "the cat sa", "sa", "cat sa"},
        {"after a blank", "<p>the cat </p><p>x</p>", "the cat ", "cat", "the cat"},
        {"across spans", "<p>th<b>e c</b>at sat</p>", "e c", "c", "the c"},
        {"punctuation is a word", "<p>one, two</p>", "one,", ",", "one,"},
        {"Thaana marks stay with their letters", "<p>\u078b\u07a8\u0788\u07ac\u0780\u07a8 \u0784\u07a6\u0790\u07b0</p>",
         "\u0784\u07a6\u0790\u07b0", "\u0784\u07a6\u0790\u07b0", "\u078b\u07a8\u0788\u07ac\u0780\u07a8 \u0784\u07a6\u0790\u07b0"},
        {"first word of a block reaches the break", "<p>one two</p><p>three</p>", "three", "three", "three"},
        {"a line break inside a block", "<p>one two<br>three</p>", "three", "three", "three"},
    };
    for (const Case &c : cases) {
        auto d = doc(QString::fromUtf8(c.body));
        const QString after = QString::fromUtf8(c.after);
        Text *t = textContaining(d.get(), after);
        ASSERT_TRUE(t) << c.name;
        // The caret offset is the index of `after` plus its length. For "the cat sa" this is 0 +
        // 10 = 10, the end of the text. In "across spans" it is the end of the "e c" node inside
        // <b>, so the two-word answer "the c" must reach into the "th" node before it.
        const TextRange r = caretAt(d.get(), {t, int(t->data().indexOf(after) + after.size())});
        // In the block-break and <br> cases both counts give just "three", so neither answer may
        // reach back to "two" across the break.
        EXPECT_EQ(WordsBefore(r, 1), QString::fromUtf8(c.last)) << c.name;
        EXPECT_EQ(WordsBefore(r, 2), QString::fromUtf8(c.lastTwo)) << c.name;
        EXPECT_EQ(WordsBefore(r, 1), wholeScopeAnswer(r, 1)) << c.name;
        EXPECT_EQ(WordsBefore(r, 2), wholeScopeAnswer(r, 2)) << c.name;
    }
}

// Fixed bodies covering the edge cases: an empty body, empty blocks, whitespace between blocks,
// hidden elements, pre text, images, comments, tables, lists, rtl text and punctuation-only
// paragraphs.
TEST(TypeAssistWordsBefore, EveryCaretPositionOfTheseDocumentsAgrees)
{
    const char *const bodies[] = {
        "",
        "<p></p>",
        "<div id=qwd_comtmplt><p>alpha beta</p><p>gamma</p></div>",
        "<div id=qwd_comtmplt>\n<p>alpha beta.</p>\n  <p>  gamma  delta </p>\n</div>",
        "<div><p></p><p></p><p>x y</p></div>",
        "<p>one<br></p><p>two</p>",
        "<p>a<br><br>b</p>",
        "<div>lead text<p>inner one</p>tail<p>two</p></div>",
        "<div><span></span><!-- c --><p>only</p></div>",
        "<p>shown</p><p style='display:none'>hidden words</p><p>after</p>",
        "<p>x<span style='display:none'>gone</span></p><p>y z</p>",
        "<pre>keep   these\n  blanks</pre><p>next one</p>",
        "<p>picture <img src=a.png> here</p><p>and</p>",
        "<table><tr><td>cell one</td><td>cell two</td></tr><tr><td></td><td>last</td></tr></table>",
        "<ul><li>first item</li><li>second</li></ul><p>after list</p>",
        "<p dir=rtl>\u0786\u07a6\u0787\u07a8 \u078b\u07ac. \u0784\u07a6\u0790\u07b0</p><p>\u0780\u07aa</p>",
        "<div><div><p>deep one</p></div></div><p>shallow</p>",
        "<p>end.</p><p>. , ;</p><p>  </p><p>w</p>",
    };
    for (const char *body : bodies) {
        auto d = doc(QString::fromUtf8(body));
        // Comparing as std::string makes gtest print the difference message, and the body is
        // streamed so the failing document is named.
        EXPECT_EQ(firstDifference(d.get()).toStdString(), "") << body;
    }
}

TEST(TypeAssistWordsBefore, RandomDocumentsAgreeAtEveryCaretPosition)
{
    // Pieces of inline and block content nested at random.
    const QStringList inlines = {QStringLiteral("word"), QStringLiteral(" "), QStringLiteral("two words "),
                                 QStringLiteral("."), QStringLiteral("\u078b\u07a8\u0788\u07ac"), QStringLiteral("<br>"),
                                 QStringLiteral("<b>bold</b>"), QStringLiteral("<span> </span>"),
                                 QStringLiteral("<img src=x.png>"), QStringLiteral("<!--c-->"), QStringLiteral("\n"),
                                 QStringLiteral("<i style='display:none'>no</i>"),
                                 QStringLiteral("<u style='display:block'>as block</u>"),
                                 QStringLiteral("<span style='white-space:pre'> kept  </span>"),
                                 QStringLiteral("<p></p>"), QStringLiteral("end. ")};
    const QStringList blocks = {QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("h2"),
                                QStringLiteral("blockquote"), QStringLiteral("li"), QStringLiteral("td")};
    // A fixed seed builds the same 1000 documents on every run, so a failure can be repeated.
    QRandomGenerator rng(20261213);
    // The generator is held in a std::function because the lambda calls itself for nested blocks.
    std::function<QString(int)> content = [&](int depth) {
        QString s;
        // Each level gets 0 to 4 pieces, so a block can come out empty.
        const int n = int(rng.bounded(5));
        for (int i = 0; i < n; ++i) {
            // A block is chosen one time in three, and only below depth 3, which limits nesting to
            // three block levels.
            if (depth < 3 && rng.bounded(3) == 0) {
                const QString tag = blocks[int(rng.bounded(blocks.size()))];
                // arg(tag, content) fills both %1 places with the tag, e.g. "<li>word</li>".
                s += QStringLiteral("<%1>%2</%1>").arg(tag, content(depth + 1));
            } else {
                s += inlines[int(rng.bounded(inlines.size()))];
            }
        }
        return s;
    };
    // ASSERT stops at the first document that disagrees and prints its markup.
    for (int round = 0; round < 1000; ++round) {
        const QString body = QStringLiteral("<div id=qwd_comtmplt>") + content(0) + QStringLiteral("</div>");
        auto d = doc(body);
        const QString diff = firstDifference(d.get());
        ASSERT_EQ(diff.toStdString(), "") << body.toStdString();
    }
}
