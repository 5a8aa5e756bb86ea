// Format commands in a whole frame: one step per command, the pages cut
// again, messages instead of failures, the style page, and a formatted
// document saved, opened again and painted the same.
#include "layoutpage/LayoutFrameFixture.h"

#include "FormatTestSupport.h"

#include "engine/editing/CommandTable.h"
#include "engine/editing/Selection.h"
#include "format/FormatCommands.h"
#include "layoutpage/PageNavigator.h"

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Two paragraphs of opposite direction, a two-by-two table and a closing paragraph; the ids are
// what byId and select look up. p3 is the paragraph later grown past the page's foot, and c1 to c4
// are the cells of the several-targets step.
const QString kContent = QStringLiteral(
    "<P dir=ltr id=p1>One two three four</P>"
    "<P dir=rtl id=p2>\u078B\u07A8\u0788\u07AC\u0780\u07A8 \u0784\u07A6\u0790\u07B0</P>"
    "<TABLE dir=ltr id=t><TBODY><TR><TD id=c1>alpha beta</TD><TD id=c2>gamma</TD></TR>"
    "<TR><TD id=c3>delta</TD><TD id=c4>epsilon</TD></TR></TBODY></TABLE>"
    "<P dir=ltr id=p3>Last line</P>");

// Holds the frame's FormatCommands part and a change log that hands each finished undo step to
// sink as one batch, so the tests count steps by sink.batches.size().
struct FormatFrame : LayoutFrame {
    FormatCommands *fc = nullptr;
    RecordingSink sink;
    std::unique_ptr<engine::ChangeLog> log;

    explicit FormatFrame(const QString &content = kContent) : LayoutFrame(content) { enter(); }
    // Runs at construction and again after reopen: showLayout comes first, then fc and the change
    // log are taken from the document it shows.
    void enter()
    {
        showLayout();
        fc = frame->Part<FormatCommands>();
        log = layoutDoc()->markupServices().createChangeLog(&sink);
    }
    engine::Element *byId(const char *id) const { return layoutDoc()->getElementById(QString::fromLatin1(id)); }
    // Selects the characters from..to of the element's first text.
    void select(const char *id, int from, int to)
    {
        // Takes the element's first child as its text, so the id must name an element that starts
        // with text; offsets count characters, e.g. select("p1", 4, 7) on "One two three four"
        // covers "two".
        engine::Node *text = byId(id)->firstChild();
        frame->lay_le->selection()->setPositions({text, from}, {text, to});
    }
    // Writes kind, code and flag into the shared current-format record and runs the command; apply
    // leaves every other field the test set on the record alone. Returns the undo caption, which
    // the tests match against "Text Format" or "Layout Change".
    QString apply(unsigned char kind, const char *code, bool flag = true)
    {
        ttrvstylerec &r = fc->CurrentFormat();
        r.CommandKind = kind;
        r.CommandCode = QString::fromLatin1(code);
        r.ApplyFlag = flag;
        fc->ApplyFormatChange();
        return fc->LayoutUndoCaption();
    }
    // Newest entry of the frame's message list, or an empty string when the list is empty.
    QString lastMessage() const
    {
        QListWidget *list = frame->qwdoclaymsgs;
        return list->count() ? list->item(list->count() - 1)->text() : QString();
    }
    // Paints the view's visible area at its current scroll position onto white, so two paints of
    // the same document can be compared pixel for pixel.
    QImage paintedPage() const
    {
        const QSize size = frame->lay_le->size();
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        frame->lay_le->render(&p, QRectF(frame->lay_le->scrollPosition(), QSizeF(size)), true);
        return img;
    }
};

} // namespace

TEST(FormatCommandsFrame, EachCommandIsOneStepFollowedByNewPages)
{
    FormatFrame ff;
    ASSERT_NE(ff.fc, nullptr);
    QSignalSpy applied(ff.fc, &FormatCommands::LayoutFormatApplied);
    QSignalSpy paginated(ff.view, &LayoutView::paginated);
    const int pagesBefore = int(ff.state().Pages().size());
    ASSERT_EQ(pagesBefore, 1);

    // Offsets 4 to 7 of p1 are "two", the word the selection is checked against below.
    ff.select("p1", 4, 7);
    EXPECT_EQ(ff.apply(KindText, "xilsob"), u"Text Format");
    EXPECT_EQ(applied.count(), 1);
    // One command, one batch: this count is what the test is mainly about.
    ASSERT_EQ(ff.sink.batches.size(), 1u);
    EXPECT_TRUE(ff.frame->Modified());
    EXPECT_TRUE(ff.frame->Changes().LayoutModified());
    // The view's selection is the formatted word.
    EXPECT_EQ(ff.frame->lay_le->selection()->createRange().text(), u"two");

    // A paragraph grown over the page's foot gives a second page and its thumbnail.
    ttrvstylerec &r = ff.fc->CurrentFormat();
    // Block commands take their target from SelectedElement, not from the text selection.
    r.SelectedElement = ff.byId("p3");
    r.LineSpacing = 1200;
    EXPECT_EQ(ff.apply(KindBlock, "xoalinespace"), u"Layout Change");
    EXPECT_EQ(applied.count(), 2);
    EXPECT_EQ(ff.sink.batches.size(), 2u);
    // GE rather than EQ: only that the pages were cut again is required.
    EXPECT_GE(paginated.count(), 1);
    EXPECT_GT(ff.state().Pages().size(), pagesBefore);
    EXPECT_EQ(ff.view->Navigator()->NavThumbnails().size(), ff.state().Pages().size());

    // Several targets: the clicked cell's selection and every highlighted cell, one step.
    ff.select("c1", 0, 5);
    // c1 is reached through the clicked cell's selection, c3 and c4 through the highlighted list;
    // c2 is neither, so it must end without a span.
    r.SelectionKind = SelectionSeveral;
    r.CellElement = ff.byId("c1");
    ff.fc->HighlightedCells() = {hicell{1, 0, 1, nullptr, ff.byId("c3")}, hicell{1, 1, 1, nullptr, ff.byId("c4")}};
    // Six hex digits without '#', the colour form the command accepts.
    r.ForeColor = QStringLiteral("CC0000");
    EXPECT_EQ(ff.apply(KindText, "xilsofc"), u"Text Format");
    // Three cells changed, yet only one more batch.
    EXPECT_EQ(ff.sink.batches.size(), 3u);
    for (const char *id : {"c1", "c3", "c4"})
        EXPECT_EQ(ff.byId(id)->getElementsByTagName(u"span").size(), 1) << id;
    EXPECT_EQ(ff.byId("c2")->getElementsByTagName(u"span").size(), 0);

    // Undone step by step, the layout is as it was.
    engine::MarkupServices &ms = ff.layoutDoc()->markupServices();
    // Three steps were recorded, so three undos, and each must report success.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ff.sink.undoLast(ms));
    EXPECT_EQ(ff.layoutDoc()->getElementsByTagName(u"span").size(), 0);
}

// The layout editor's command table runs the same format commands by code; a second argument of
// false removes the span again, and each call is its own step.
TEST(FormatCommandsFrame, CommandsAreReachedByCodeInTheLayoutEditorsTable)
{
    FormatFrame ff;
    ff.select("p1", 0, 3);
    engine::CommandTable *table = ff.frame->lay_le->commands();
    EXPECT_TRUE(table->isEnabled(u"xilsoi"));
    EXPECT_TRUE(table->exec(u"xilsoi"));
    EXPECT_EQ(ff.byId("p1")->getElementsByTagName(u"span").size(), 1);
    EXPECT_TRUE(table->exec(u"xilsoi", false));
    EXPECT_EQ(ff.byId("p1")->getElementsByTagName(u"span").size(), 0);
    EXPECT_EQ(ff.sink.batches.size(), 2u);
}

TEST(FormatCommandsFrame, RefusalsFailuresAndCommandsThatChangeNothing)
{
    FormatFrame ff;
    QSignalSpy applied(ff.fc, &FormatCommands::LayoutFormatApplied);
    // Kept to compare the document after the refused and the targetless command.
    const QString before = ff.layoutDoc()->toHtml();
    ff.select("p1", 0, 3);

    // A colour that is no colour: a message, nothing changed, no step.
    ff.fc->CurrentFormat().ForeColor = QStringLiteral("red; x");
    ff.apply(KindText, "xilsofc");
    EXPECT_TRUE(ff.lastMessage().contains(u"is not a colour")) << ff.lastMessage().toStdString();
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(ff.sink.batches.empty());
    EXPECT_FALSE(ff.frame->Modified());

    // A block command without a target changes nothing and marks nothing.
    ff.fc->CurrentFormat().SelectedElement = nullptr;
    ff.apply(KindBlock, "xoacenter");
    EXPECT_FALSE(ff.frame->Modified());
    EXPECT_EQ(ff.layoutDoc()->toHtml(), before);

    // An engine failure midway: the message, the step of what was done
    // under the command's caption, and the pages cut again.
    ff.select("p1", 0, 3);
    // FailEngineCallAt(3) refuses the third checked engine call; the work done before it must
    // still form one batch, which the undo below takes back to the starting body.
    ff.fc->Formatter().FailEngineCallAt(3);
    EXPECT_EQ(ff.apply(KindText, "xilsob"), u"Text Format");
    EXPECT_TRUE(ff.lastMessage().contains(u"failed")) << ff.lastMessage().toStdString();
    EXPECT_EQ(applied.count(), 2);
    ASSERT_EQ(ff.sink.batches.size(), 1u);
    EXPECT_TRUE(ff.sink.undoLast(ff.layoutDoc()->markupServices()));
    // The saved text is parsed again so that both bodies are serialised by innerHTML before
    // comparing.
    EXPECT_EQ(ff.layoutDoc()->body()->innerHTML(), engine::Document::fromHtml(before)->body()->innerHTML());
}

// Style page commands change rules of the templatesheet and leave the layout alone: no signal, no
// batch and no modified flag until the page is saved back.
TEST(FormatCommandsFrame, StylePageCommandsChangeTheSamplesRulesOnly)
{
    FormatFrame ff;
    QSignalSpy applied(ff.fc, &FormatCommands::LayoutFormatApplied);
    // The sample h1 carries its rule's selector text as its class, and rule(0) is the H1 rule.
    ff.frame->style_le->setHtml(QStringLiteral(
        "<html><head><style id=templatesheet>H1[dir=ltr] {font-weight: bold}\np[dir=ltr] {margin-bottom: 4pt}</style>"
        "</head><body><h1 id=s class=\"H1[dir=ltr]\" dir=ltr>Heading</h1></body></html>"));
    ASSERT_NE(ff.fc->TemplateSheet(), nullptr);
    ttrvstylerec &r = ff.fc->CurrentFormat();
    r.StylePageMode = true;
    r.SelectedElement = ff.frame->style_le->document()->getElementById(u"s");
    // Flag false on the bold code writes FONT-WEIGHT: 400 into the sample's rule.
    ff.apply(KindText, "xilsob", false);
    EXPECT_EQ(ff.fc->TemplateSheet()->rule(0)->cssText(), u"FONT-WEIGHT: 400");
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(ff.sink.batches.empty());
    EXPECT_FALSE(ff.frame->Modified());

    // Going back to the document carries the partners' texts into qwdefaults.
    ff.fc->SaveStylePageToDocument();
    engine::StyleSheet *defaults = ff.layoutDoc()->getElementById(u"qwdefaults")->sheet();
    EXPECT_EQ(defaults->lastRuleWithSelector(u"H1[dir=ltr]")->cssText(), u"FONT-WEIGHT: 400");
    EXPECT_EQ(defaults->lastRuleWithSelector(u"p[dir=ltr]")->cssText(), u"MARGIN-BOTTOM: 4pt");
    EXPECT_TRUE(ff.frame->Modified());
}

// Five commands leave three rules in the layout sheet; the same count, sheet text and painted page
// must come back after reopening, and no class name may be made anew.
TEST(FormatCommandsFrame, AFormattedDocumentIsSavedReopenedAndPaintedTheSame)
{
    FormatFrame ff;
    ttrvstylerec &r = ff.fc->CurrentFormat();
    // Characters 4 to 13 of "One two three four" are "two three".
    ff.select("p1", 4, 13);
    ff.apply(KindText, "xilsob");
    // The first six characters of p2, up to its space.
    ff.select("p2", 0, 6);
    r.FontSize = 20;
    ff.apply(KindText, "xilsofs");
    r.SelectedElement = ff.byId("p3");
    ff.apply(KindBlock, "xoacenter");
    r.BorderStyles[SideAll] = QStringLiteral("solid");
    ff.apply(KindBlock, "xobabstyle");
    r.BorderColors[SideAll] = QStringLiteral("0000FF");
    ff.apply(KindBlock, "xobabcolor");
    // Painted and read before saving, to compare with the reopened document.
    const QImage painted = ff.paintedPage();
    const QString sheet = ff.state().LayoutStyleSheet()->cssText();
    ASSERT_EQ(ff.state().LayoutStyleSheet()->ruleCount(), 3);

    ASSERT_EQ(ff.life->Save(), SaveOutcome::Saved);
    const DocumentContent saved = ff.saved();
    // Stream 2 holds the rules and the named spans with their classes.
    const QString layout = saved.editorHtml[1];
    EXPECT_TRUE(layout.contains(u"FONT-WEIGHT: bold")) << layout.toStdString();
    EXPECT_TRUE(layout.contains(u"FONT-SIZE: 20pt"));
    EXPECT_TRUE(layout.contains(u"BORDER-COLOR: #0000FF"));
    // Either quoting of the name attribute is accepted.
    EXPECT_TRUE(layout.contains(u"name=\"xilsob\"") || layout.contains(u"name=xilsob")) << layout.toStdString();

    // reopen replaces the layout document, so enter() takes fc and a change log from the new one.
    ff.reopen();
    ff.enter();
    EXPECT_EQ(ff.state().LayoutStyleSheet()->cssText(), sheet);
    EXPECT_EQ(ff.byId("p1")->getElementsByTagName(u"span").size(), 1);
    EXPECT_EQ(ff.paintedPage(), painted);

    // The names the reopened document uses are known: none is made again.
    ASSERT_EQ(ff.state().LayoutStyleSheet()->ruleCount(), 3);
    // mid(1) drops the selector's leading '.' to get the class name, which the formatter must
    // count as used.
    for (engine::StyleRule *rule : ff.state().LayoutStyleSheet()->rules())
        EXPECT_TRUE(ff.fc->Formatter().UsedClassNames().IsUsed(rule->selectorText().mid(1)))
            << rule->selectorText().toStdString();
}
