#include "EngineTestSupport.h"

#include "engine/dom/Document.h"
#include "engine/editing/Editor.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextFlow.h"
#include "engine/view/HtmlView.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTest>

using namespace mirevo::engine;

namespace {

// Pieces of documents that stress how a block's flow joins its neighbours':
// collapsed and kept white space, hidden parts, empty and nested blocks,
// breaks, pictures, lists and tables.
const char *const kPieces[] = {
    "<p>plain text</p>",
    "<p>  lead and  trail  </p>",
    "<p></p>",
    "<p><br></p>",
    "<p>line<br>two<br></p>",
    "<p><br>after a break</p>",
    "<p>a <span style='display:none'>hidden</span> b</p>",
    "<p><span style='display:none'>all hidden</span></p>",
    "<p><span style='display:none'>x</span>starts hidden</p>",
    "<div style='display:none'><p>hidden block</p></div>",
    "<div>inline <p>inner</p> tail </div>",
    "<div><p></p><p>after empty</p></div>",
    "<p>pic <img src='x.png' width=10 height=10> end</p>",
    "<p><img src='x.png' width=10 height=10></p>",
    "<pre>kept   space\n second</pre>",
    "<p style='white-space:pre-wrap'>  pre wrap  </p>",
    "<ul><li>one</li><li></li><li>three <b>bold</b></li></ul>",
    "<table><tr><td>cell</td><td></td><td> <i>x</i> </td></tr></table>",
    "<p>\u078b\u07a8\u0788\u07ac\u0780\u07a8 <b> \u0784\u07a6 </b> </p>",
    "<p><!-- note -->commented</p>",
    "<p><button>press</button> after</p>",
    " loose text ",
    "<span>loose inline</span>",
};

QString randomBody(QRandomGenerator &rng)
{
    QString html;
    const int n = 3 + rng.bounded(6);
    for (int i = 0; i < n; ++i)
        html += QString::fromUtf8(kPieces[rng.bounded(int(std::size(kPieces)))]);
    return html;
}

struct View
{
    HtmlView view;
    explicit View(const QString &body)
    {
        view.resize(400, 300);
        view.setHtml(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"));
        view.setEditable(true);
    }
    Element *body() const { return view.document()->body(); }
};

int lastOffset(const Node *n)
{
    return n->isText() ? n->asText()->length() : n->childNodeCount();
}

// Where the position lands: node and offset, readable in a failure.
QString where(const DomPosition &p)
{
    if (p.isNull())
        return QStringLiteral("null");
    const QString name = p.node->isText() ? QStringLiteral("\"") + p.node->asText()->data() + u'"'
                                          : p.node->asElement() ? p.node->asElement()->localName()
                                                                : QStringLiteral("?");
    return name + u'@' + QString::number(p.offset);
}

// Every position in the body: where its own block's flow sends it, when it
// answers, is where the whole body's flow does. Text shown inside a block
// is always answered from the block.
void expectBlockFlowsAgree(Element *body, const QString &context)
{
    const TextFlow whole(body);
    for (Node *n = body; n; n = n->nextInPreOrder(body)) {
        for (int offset = 0; offset <= lastOffset(n); ++offset) {
            const DomPosition p{n, offset};
            const DomPosition local = TextFlow::nearestShownInBlock(body, p);
            const DomPosition expected = whole.position(whole.indexOf(p));
            if (!local.isNull())
                EXPECT_EQ(where(local), where(expected)) << qPrintable(context) << " at " << qPrintable(where(p));
            else if (n->isText() && whole.placesDirectly(p) && edit::blockOf(n, body) != body)
                ADD_FAILURE() << "shown text left to the whole flow: " << qPrintable(context) << " at "
                              << qPrintable(where(p));
        }
    }
}

void typeChar(HtmlView &view, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&view, &release);
}

} // namespace

TEST(TextFlowBlock, ABlocksOwnFlowPlacesPositionsAsTheWholeFlowDoes)
{
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator rng(seed);
        const QString html = randomBody(rng);
        View v(html);
        expectBlockFlowsAgree(v.body(), html);
    }
}

TEST(TextFlowBlock, PositionsOutsideAShownBlockAreLeftToTheWholeFlow)
{
    View v(QStringLiteral("loose<div style='display:none'><p id=h>hidden</p></div><p><img id=i src='x.png'></p>"));
    Document *doc = v.view.document();
    const DomPosition cases[] = {
        {v.body(), 0},                                           // the body itself
        {v.body()->firstChild(), 2},                             // text straight in the body
        {doc->getElementById(u"h")->firstChild(), 1},            // in a hidden block
        {doc->getElementById(u"i"), 0},                          // inside a picture
        {doc->documentElement(), 0},                             // outside the body
    };
    for (const DomPosition &p : cases)
        EXPECT_TRUE(TextFlow::nearestShownInBlock(v.body(), p).isNull()) << qPrintable(where(p));
}

// Random typing, breaking, deleting, style writes, undo and redo: after each
// step the caret is drawn where a freshly built whole flow puts it, and every
// position still agrees between block and whole flows.
TEST(TextFlowBlock, CaretAfterRandomEditsIsWhereTheWholeFlowPutsIt)
{
    const QString typed = QString::fromUtf8("ab  \u0786\u07a6.");
    const char *const styles[] = {"display:none", "margin-bottom: 12px", "white-space: pre", "", "float: left",
                                  "display: inline"};
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QRandomGenerator rng(seed);
        View v(randomBody(rng) + randomBody(rng));
        v.view.show();
        Editor *editor = v.view.editor();
        editor->selection()->setCaret(edit::firstPositionIn(v.body()));
        for (int step = 0; step < 80; ++step) {
            switch (rng.bounded(10)) {
            case 0:
            case 1:
            case 2:
                typeChar(v.view, typed[rng.bounded(int(typed.size()))]);
                break;
            case 3:
                QTest::keyClick(&v.view, Qt::Key_Return);
                break;
            case 4:
                QTest::keyClick(&v.view, rng.bounded(2) ? Qt::Key_Backspace : Qt::Key_Delete);
                break;
            case 5:
                QTest::keyClick(&v.view, rng.bounded(2) ? Qt::Key_Down : Qt::Key_Right);
                break;
            case 6: {
                QList<Element *> all;
                for (Node *n = v.body()->firstChild(); n; n = n->nextInPreOrder(v.body()))
                    if (Element *e = n->asElement())
                        all << e;
                if (!all.isEmpty())
                    all[rng.bounded(int(all.size()))]->setAttribute(
                        QStringLiteral("style"), QString::fromLatin1(styles[rng.bounded(int(std::size(styles)))]));
                break;
            }
            case 7:
                QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier);
                break;
            case 8:
                QTest::keyClick(&v.view, Qt::Key_Y, Qt::ControlModifier);
                break;
            case 9:
                QTest::keyClick(&v.view, Qt::Key_Left, Qt::ShiftModifier);
                break;
            }
            const QString context = QStringLiteral("seed %1 step %2: ").arg(seed).arg(step) + v.body()->innerHTML();
            const DomPosition focus = editor->selection()->focus();
            const QRectF drawn = editor->caretRectAt(focus);  // the text index is stale after an edit
            editor->flow();                                    // now it is current
            EXPECT_EQ(editor->caretRectAt(focus), drawn) << qPrintable(context);
            expectBlockFlowsAgree(v.body(), context);
        }
    }
}

// What an input method reads around the caret while the text index is stale
// (after each key) is what the whole body's flow gives: the caret's line of
// text, the caret and the anchor in it, the selected text. The anchor stays
// at the caret, moves inside its text or goes anywhere in the body.
TEST(TextFlowBlock, InputMethodReadsWhatTheWholeFlowGives)
{
    const QString typed = QString::fromUtf8("ab  \u0786\u07a6.");
    int stale = 0;
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QRandomGenerator rng(seed);
        View v(randomBody(rng) + randomBody(rng));
        Editor *editor = v.view.editor();
        editor->selection()->setCaret(edit::firstPositionIn(v.body()));
        for (int step = 0; step < 60; ++step) {
            switch (rng.bounded(4)) {
            case 0:
            case 1:
                typeChar(v.view, typed[rng.bounded(int(typed.size()))]);
                break;
            case 2:
                QTest::keyClick(&v.view, rng.bounded(2) ? Qt::Key_Return : Qt::Key_Backspace);
                break;
            default:
                QTest::keyClick(&v.view, rng.bounded(2) ? Qt::Key_Down : Qt::Key_Right);
                typeChar(v.view, u'x');
                break;
            }
            const DomPosition focus = editor->selection()->focus();
            QList<DomPosition> texts;
            for (Node *n = v.body(); n; n = n->nextInPreOrder(v.body()))
                if (n->isText())
                    for (int offset = 0; offset <= lastOffset(n); ++offset)
                        texts << DomPosition{n, offset};
            DomPosition anchor = focus;
            if (const int pick = rng.bounded(3); pick == 1 && focus.isInText())
                anchor = {focus.node, int(rng.bounded(lastOffset(focus.node) + 1))};
            else if (pick == 2 && !texts.isEmpty())
                anchor = texts.at(rng.bounded(int(texts.size())));
            editor->selection()->setPositions(anchor, focus);
            if (!editor->flowIsCurrent())
                ++stale;
            const QString context = QStringLiteral("seed %1 step %2: ").arg(seed).arg(step) + v.body()->innerHTML();
            const QString text = editor->inputMethodQuery(Qt::ImSurroundingText).toString();
            const int cursor = editor->inputMethodQuery(Qt::ImCursorPosition).toInt();
            const int anchorAt = editor->inputMethodQuery(Qt::ImAnchorPosition).toInt();
            const QString selected = editor->inputMethodQuery(Qt::ImCurrentSelection).toString();

            const TextFlow whole(v.body());
            const int at = whole.indexOf(editor->selection()->focus());
            const int from = whole.indexOf(editor->selection()->anchor());
            int s = at, z = at;
            while (s > 0 && whole.text()[s - 1] != u'\n')
                --s;
            while (z < whole.length() && whole.text()[z] != u'\n')
                ++z;
            EXPECT_EQ(text, whole.text().mid(s, z - s)) << qPrintable(context);
            EXPECT_EQ(cursor, at - s) << qPrintable(context);
            EXPECT_EQ(anchorAt, qBound(0, from - s, z - s)) << qPrintable(context);
            EXPECT_EQ(selected, whole.text().mid(qMin(at, from), qAbs(at - from))) << qPrintable(context);
        }
    }
    // the answers came from the block, not from an index built anyway
    EXPECT_GT(stale, 200);
}
