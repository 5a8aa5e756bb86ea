/*
 * Checks that outside HTML is cleaned the same way whichever way it enters the compose view: a
 * clipboard Paste command, the editor's pastit, a range's pasteHTML, markup services' insertHtml,
 * or a drag and drop. PasteFixture builds a frame with a ComposeEditor part, loads one paragraph
 * "abcd", puts the caret after "ab" and starts change tracking. Every door runs every case on a
 * new fixture, so no case sees another's result. A second test checks that a drop is undone as one
 * step and that read-only content refuses a drop.
 */
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/compose/UserInputTracker.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>

using namespace mirevo;
using engine::DomPosition;

namespace {

// A compose frame whose root holds one paragraph "abcd", the caret after
// "ab".
struct PasteFixture {
    TQWDocFrm frame;
    ComposeEditor *ed = nullptr;

    PasteFixture()
    {
        CommonDataFolder = test::shareDir();
        ed = &frame.AddPart<ComposeEditor>();
        frame.com_le->resize(600, 300);
        frame.com_le->setHtml(QStringLiteral("<html><body><div id=qwd_comtmplt dir=ltr><p dir=ltr>abcd</p></div></body></html>"));
        frame.com_le->selection()->setCaret(caretPlace());
        // Tracking starts last, after the content and the caret are in place.
        ed->StartChangeTracking();
    }
    DomPosition caretPlace() const
    {
        // The first element child is the paragraph and its first child is the text node "abcd";
        // offset 2 falls between "b" and "c".
        return {frame.ComposeRoot()->firstElementChild()->firstChild(), 2};
    }
    QString root() const { return frame.ComposeRoot()->innerHTML(); }
};

using EntryPoint = std::function<void(PasteFixture &, const QString &html)>;

QMimeData *htmlMime(const QString &html)
{
    auto *mime = new QMimeData;
    mime->setHtml(html);
    // The plain-text form never appears in the expected results, so when both forms are offered
    // the HTML form is the one inserted.
    mime->setText(QStringLiteral("plain"));
    return mime;
}

// A drag that enters the view and drops at a point (Qt hands the drop to
// the widget that took the drag's entry). True when the view took it.
bool dropAt(engine::HtmlView *view, const QPointF &at, const QMimeData *mime)
{
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    // Both events must be accepted; a view that accepts the entry but refuses the drop counts as
    // not taken.
    return enter.isAccepted() && drop.isAccepted();
}

} // namespace

// Outside HTML reaches a document through five doors; each cleans it the
// same way, so what lands is the same whichever way it came.
TEST(ComposePaste, HostileHtmlIsCleanedAlikeThroughEveryEntryPoint)
{
    const std::pair<const char *, EntryPoint> doors[] = {
        {"view paste",
         [](PasteFixture &f, const QString &html) {
             // The clipboard takes ownership of the mime data, so it is not deleted here.
             QGuiApplication::clipboard()->setMimeData(htmlMime(html));
             ASSERT_TRUE(f.frame.com_le->execCommand(QStringLiteral("Paste")));
         }},
        {"pastit", [](PasteFixture &f, const QString &html) { f.ed->pastit(html); }},
        {"pasteHTML",
         [](PasteFixture &f, const QString &html) { f.frame.com_le->selection()->createRange().pasteHTML(html); }},
        {"insertHtml",
         [](PasteFixture &f, const QString &html) {
             engine::Document *doc = f.frame.com_le->document();
             engine::MarkupPointer at(doc);
             at.moveTo(f.caretPlace().node, f.caretPlace().offset);
             ASSERT_TRUE(doc->markupServices().insertHtml(html, at));
         }},
        {"drop",
         [](PasteFixture &f, const QString &html) {
             engine::HtmlView *le = f.frame.com_le;
             // a little right of the caret's line, between "b" and "c"
             const QPointF at = le->caretRectAt(f.caretPlace()).center() + QPointF(0.5, 0);
             // A drop event does not take ownership of its mime data, so the test keeps and frees
             // it.
             std::unique_ptr<QMimeData> mime(htmlMime(html));
             ASSERT_TRUE(dropAt(le, at, mime.get()));
         }},
    };
    struct Case {
        const char *what;
        const char *html;
        const char *root;  // what the root holds after the paste
    };
    // Each paste lands between "ab" and "cd". For example, the script case drops the element with
    // its content and keeps the text around it, giving "abxycd". Unknown tags such as o:p keep
    // their content, and pasted blocks split the paragraph, with the first block joining "ab" and
    // the last joining "cd".
    const Case cases[] = {
        {"script", "x<script>alert(1)</script>y", "<p dir=\"ltr\">abxycd</p>"},
        {"event handlers", "<b onclick=\"steal()\" OnMouseOver='x()'>bold</b>", "<p dir=\"ltr\">ab<b>bold</b>cd</p>"},
        {"script addresses, hidden by case and blanks",
         "<a href=\" JaVa&#x09;script:alert(1)\" title=t>l</a><img src=\"vbscript:x\" alt=i>",
         "<p dir=\"ltr\">ab<a title=\"t\">l</a><img alt=\"i\">cd</p>"},
        {"style that runs code, hidden by a comment and an escape",
         "<span style=\"width: expr/**/ession(alert(1))\">s</span><i style=\"background: url(java\\script:x)\">u</i>"
         "<u style=\"color: red\">kept</u>",
         "<p dir=\"ltr\">ab<span>s</span><i>u</i><u style=\"color: red\">kept</u>cd</p>"},
        {"frames, objects and embeds",
         "1<iframe src=\"http://example.com/\"></iframe>2<object data=\"x.swf\"><param name=a value=b>fallback</object>"
         "3<embed src=\"x.swf\">4<applet code=x>a</applet>",
         "<p dir=\"ltr\">ab1234cd</p>"},
        {"comments at any depth", "a<!-- secret --><b>b<!--[if IE]>x<![endif]--></b>", "<p dir=\"ltr\">aba<b>b</b>cd</p>"},
        {"unknown tags keep their content", "<o:p>word</o:p><foo bar=1>b<i>a</i>z</foo>",
         "<p dir=\"ltr\">abwordb<i>a</i>zcd</p>"},
        {"style sheets and the head's elements", "<style>p {display: none}</style><title>T</title><meta charset=x>t",
         "<p dir=\"ltr\">abtcd</p>"},
        {"hostile blocks join the paragraph's halves", "<p onclick=\"x()\">one</p><p>two<script>x()</script></p>",
         "<p dir=\"ltr\">abone</p><p>twocd</p>"},
    };
    for (const auto &[door, paste] : doors) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(door) + ": " + c.what);
            PasteFixture f;
            paste(f, QString::fromUtf8(c.html));
            EXPECT_EQ(f.root(), QString::fromUtf8(c.root));
        }
    }
}

TEST(ComposePaste, ADropIsOneStepOfTheFramesHistory)
{
    PasteFixture f;
    engine::HtmlView *le = f.frame.com_le;
    const QPointF at = le->caretRectAt(f.caretPlace()).center() + QPointF(0.5, 0);
    std::unique_ptr<QMimeData> mime(htmlMime(QStringLiteral("<b>dropped</b>")));
    ASSERT_TRUE(dropAt(le, at, mime.get()));
    EXPECT_EQ(f.root(), QStringLiteral("<p dir=\"ltr\">ab<b>dropped</b>cd</p>"));
    // The drop marks the frame modified. Closing the undo step first means that one UndoCompose
    // reverses the whole drop.
    EXPECT_TRUE(f.frame.Modified());
    f.ed->CloseUndoStep();
    f.ed->UndoCompose();
    EXPECT_EQ(f.root(), QStringLiteral("<p dir=\"ltr\">abcd</p>"));
    // a read-only part of the page takes no drop
    f.frame.ComposeRoot()->firstElementChild()->setAttribute(QStringLiteral("contenteditable"), QStringLiteral("false"));
    le->setEditable(false);
    // With the paragraph set to not editable and the view made read-only, the drop is refused, and
    // only the new attribute differs from the original.
    EXPECT_FALSE(dropAt(le, at, mime.get()));
    EXPECT_EQ(f.root(), QStringLiteral("<p dir=\"ltr\" contenteditable=\"false\">abcd</p>"));
}
