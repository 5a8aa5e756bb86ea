// Page setups and the margin editors of the Layout page.
#include "LayoutFrameFixture.h"

#include "docframe/docdb/DocumentFileReader.h"

#include "engine/css/CssStyleDeclaration.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "format/FormatCommands.h"
#include "format/palettes/FormatPalettes.h"
#include "layoutpage/LayoutDesk.h"
#include "layoutpage/PageNavigator.h"
#include "layoutpage/PageSetup.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <cmath>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// All four margins get the same value. The aggregate order is name, height, width, the four
// margins, then landscape.
tqwpaperdimension paper(const char *name, double h, double w, double margin = 2.54, bool landscape = false)
{
    return {QString::fromLatin1(name), h, w, margin, margin, margin, margin, landscape};
}

QString lastLayoutMessage(const TQWDocFrm &f)
{
    QListWidget *list = f.qwdoclaymsgs;
    // An empty string stands for "no message yet".
    return list->count() ? list->item(list->count() - 1)->text() : QString();
}

// A document whose layout sheet holds `rules`, with a note in the left
// margin when `leftNote` is set.
std::function<void(DocumentWriteData &)> withLayoutRules(const QString &rules, bool leftNote)
{
    // Both values are captured by copy, so the writer can still run after this function returns.
    return [rules, leftNote](DocumentWriteData &d) {
        if (leftNote)
            d.content.leftMarginNote = QStringLiteral("<P dir=ltr>left side</P>");
        // editorHtml[1] is stream 2, the layout's stream. Its style element carries the id
        // masterlayoutsheet.
        d.content.editorHtml[1] = QStringLiteral("<HTML><HEAD><STYLE id=masterlayoutsheet>%1</STYLE></HEAD><BODY></BODY></HTML>")
                                      .arg(rules);
    };
}

// Streams 2 to 6 as a save writes them.
std::array<QString, 5> layoutStreams(LayoutFrame &lf)
{
    // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_EQ(lf.life->Save(), SaveOutcome::Saved);
    const DocumentContent c = lf.saved();
    return {c.editorHtml[1], c.editorHtml[2], c.editorHtml[3], c.editorHtml[4], c.editorHtml[5]};
}

} // namespace

// Centimetres are converted at 96 / 2.54 px each and rounded: 29.7 -> 1123, 21 -> 794, 2.54 -> 96,
// 1 -> 38, 14.8 -> 559. The content is the page less both margins (794 - 2 * 38 = 718).
TEST(PageSetup, TemplateFromASetupAndRefusals)
{
    LayoutPage from = DefaultLayoutPage();
    from.Scale = 150;
    // Fields that a paper setup does not name must come through unchanged.
    from.Reserved316 = 0xabcdef;
    const struct {
        tqwpaperdimension d;
        int pageH, pageW, top, left, contentH, contentW;
    } good[] = {
        {paper("A4", 29.7, 21.0), 1123, 794, 96, 96, 931, 602},
        {paper("A4", 21.0, 29.7, 2.54, true), 794, 1123, 96, 96, 602, 931},
        {paper("A5", 21.0, 14.8, 1.0), 794, 559, 38, 38, 718, 483},
        {paper("Custom", 3.0, 3.0, 1.0), 113, 113, 38, 38, 37, 37}, // exactly 1 cm of text
        {paper("Custom", 10, 10, 0), 378, 378, 0, 0, 378, 378},
    };
    for (const auto &g : good) {
        // On success the reason is cleared, even when it held text before.
        QString why = QStringLiteral("stale");
        const LayoutPage t = PageTemplateFor(from, g.d, &why);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_EQ(t.PageHeightPx, g.pageH) << g.d.PaperName.toStdString();
        EXPECT_EQ(t.PageWidthPx, g.pageW);
        EXPECT_EQ(t.TopPx, g.top);
        EXPECT_EQ(t.LeftPx, g.left);
        EXPECT_EQ(t.ContentHeightPx, g.contentH);
        EXPECT_EQ(t.ContentWidthPx, g.contentW);
        EXPECT_EQ(t.HeightCm, g.d.PaperHeight);
        EXPECT_EQ(t.BottomCm, g.d.MarginBottom);
        EXPECT_EQ(t.PaperName, g.d.PaperName);
        EXPECT_EQ(t.Landscape, g.d.Landscape ? 1 : 0);
        // what the setup does not name is kept
        EXPECT_EQ(t.Scale, 150);
        EXPECT_EQ(t.Reserved316, 0xabcdefu);
    }
    tqwpaperdimension longName = paper("", 29.7, 21);
    longName.PaperName = QString(300, u'x');
    // A name longer than 255 characters is cut to 255, and a null reason pointer is accepted.
    EXPECT_EQ(PageTemplateFor(from, longName, nullptr).PaperName.size(), 255);

    // Refused setups: zero or negative sizes, a negative margin, NaN or infinity, and margins that
    // leave less than 1 cm of text (5 - 2 * 2.1 = 0.8 cm; 21 - 10 - 10.5 = 0.5 cm). The 3 cm
    // custom page with 1 cm margins above leaves exactly 1 cm and is accepted.
    const tqwpaperdimension bad[] = {
        paper("Custom", 0, 21),
        paper("Custom", 29.7, -1),
        {QStringLiteral("A4"), 29.7, 21, -0.1, 2, 2, 2, false},
        {QStringLiteral("A4"), 29.7, 21, 2, 2, 2, -2, false},
        paper("Custom", 5, 21, 2.1),         // 0.8 cm down
        {QStringLiteral("A4"), 29.7, 21, 10, 10.5, 2, 2, false}, // 0.5 cm across
        paper("Custom", std::nan(""), 21),
        paper("Custom", 29.7, INFINITY),
    };
    for (const tqwpaperdimension &b : bad) {
        QString why;
        // A refusal returns the starting template unchanged.
        EXPECT_EQ(PageTemplateFor(from, b, &why), from);
        EXPECT_TRUE(why.startsWith(QStringLiteral("The page was not set up"))) << why.toStdString();
    }
}

TEST(PageSetup, ThePalettesSetupBecomesTheTemplateAndNewPages)
{
    LayoutFrame lf(numberedParagraphs(90));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    const qsizetype a4Pages = lf.state().Pages().size();
    ASSERT_GE(a4Pages, 2);
    EXPECT_FALSE(f.Changes().LayoutModified());

    // through the Page palette's signal, as the palette sends it
    FormatPalettes *palettes = f.Part<FormatPalettes>();
    ASSERT_NE(palettes, nullptr);
    // The signal is emitted directly, the way the palette sends it, so the frame's own connection
    // applies the setup.
    emit palettes->PageSetupChosen(paper("A5", 14.8, 21.0, 1.5, true));
    const LayoutPage &t = lf.state().PageTemplate();
    EXPECT_EQ(t.PaperName, QStringLiteral("A5"));
    EXPECT_EQ(t.Landscape, 1);
    EXPECT_EQ(t.PageHeightPx, 559);
    EXPECT_EQ(t.PageWidthPx, 794);
    EXPECT_EQ(lf.view->Desk()->layoutp->size(), QSize(794, 559));
    // 1.5 cm rounds to 57 px, and the layout editor is the page less 57 px on each side.
    EXPECT_EQ(f.lay_le->size(), QSize(794 - 2 * 57, 559 - 2 * 57));
    // The smaller page holds less, so the same text needs more pages.
    EXPECT_GT(lf.state().Pages().size(), a4Pages);
    EXPECT_EQ(lf.view->Navigator()->NavThumbnails().size(), lf.state().Pages().size());
    EXPECT_TRUE(f.Changes().LayoutModified());

    // saved with the document and read back
    ASSERT_EQ(lf.life->Save(), SaveOutcome::Saved);
    EXPECT_EQ(lf.saved().pageTemplate, lf.state().PageTemplate());
}

TEST(PageSetup, ARefusedSetupChangesNothingAndSaysWhy)
{
    LayoutFrame lf(numberedParagraphs(60));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    const LayoutPage before = lf.state().PageTemplate();
    const QList<LayoutPage> pages = lf.state().Pages();
    const QRect editor = f.lay_le->geometry();
    // 14 cm margins on a 21 cm width leave no room for text, so the setup is refused.
    EXPECT_FALSE(lf.view->ApplyPageSetup(paper("Custom", 29.7, 21.0, 14.0)));
    EXPECT_EQ(lf.state().PageTemplate(), before);
    EXPECT_EQ(lf.state().Pages(), pages);
    EXPECT_EQ(f.lay_le->geometry(), editor);
    EXPECT_FALSE(f.Modified());
    // The reason is posted as the last entry of the layout message list.
    EXPECT_TRUE(lastLayoutMessage(f).contains(QStringLiteral("The page was not set up"))) << lastLayoutMessage(f).toStdString();
}

// Margins 1 and 2 form one pair and 3 and 4 the other. Double-clicking the open margin closes it,
// the other margin of its pair takes over, and a margin of the other pair leaves the open one as
// it is.
TEST(MarginEditor, DoubleClicksOpenCloseAndSwitch)
{
    // (open editor, double-clicked margin) -> open editor after it
    const struct {
        int open, clicked, result;
    } rows[] = {
        {0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {0, 4, 4}, //
        {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, //
        {1, 2, 2}, {2, 1, 1}, {3, 4, 4}, {4, 3, 3}, //
        {1, 3, 1}, {1, 4, 1}, {2, 3, 2}, {3, 1, 3}, {4, 2, 4},
    };
    LayoutFrame lf(numberedParagraphs(40));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    for (const auto &r : rows) {
        // Each row starts from its given open editor, or from none.
        if (r.open != 0)
            lf.view->ToggleMarginEditor(r.open);
        ASSERT_EQ(lf.view->OpenMarginEditor(), r.open);
        // the double click lands on the margin's own editor, wherever it is now
        engine::HtmlView *m = lf.view->MarginEditor(r.clicked);
        QTest::mouseDClick(m->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        EXPECT_EQ(lf.view->OpenMarginEditor(), r.result) << r.open << " " << r.clicked;
        if (int open = lf.view->OpenMarginEditor()) {
            // While a margin is open, the layout editor moves into that margin's panel and the
            // margin's own editor takes its place in renderview. Closing reverses both moves.
            EXPECT_EQ(f.lay_le->parentWidget(), lf.view->MarginPanel(open));
            EXPECT_EQ(lf.view->MarginEditor(open)->parentWidget(), lf.view->Desk()->renderview);
            EXPECT_TRUE(lf.view->MarginDragBar(open)->isVisible());
            // Each row is closed here, so the next row starts with no editor open.
            lf.view->ToggleMarginEditor(open);
        }
        ASSERT_EQ(lf.view->OpenMarginEditor(), 0);
        EXPECT_EQ(f.lay_le->parentWidget(), lf.view->Desk()->renderview);
        // The page's own text is back in the layout editor after the swap.
        EXPECT_TRUE(lf.layoutDoc()->body()->innerText().contains(QStringLiteral("Line 39")));
    }
    // a single click or a drag in a margin neither selects nor edits it
    QTest::mouseClick(f.topmarginle->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(lf.view->OpenMarginEditor(), 0);
}

TEST(MarginEditor, OpeningAndClosingWithoutTypingLeavesTheStreamsAsTheyWere)
{
    LayoutFrame lf(numberedParagraphs(30), HeaderWithFields,
                   withLayoutRules(QStringLiteral(".QW_abc {color: red}"), false));
    lf.showLayout();
    // something to save, so that the save writes every stream
    lf.frame->lay_le->setFocus();
    QTest::keyClicks(lf.frame->lay_le, QStringLiteral("x"));
    settle();
    // The streams are captured before any margin is opened.
    const std::array<QString, 5> before = layoutStreams(lf);
    for (int k = 1; k <= 4; ++k) {
        lf.view->ToggleMarginEditor(k);
        ASSERT_EQ(lf.view->OpenMarginEditor(), k);
        // Each margin is opened and closed at once, with no typing in between.
        lf.view->ToggleMarginEditor(k);
    }
    // switching back and forth too
    lf.view->ToggleMarginEditor(1);
    lf.view->ToggleMarginEditor(2);
    lf.view->ToggleMarginEditor(2);
    // Opening 1 and then 2 switches within the pair, and the second toggle of 2 closes it.
    const std::array<QString, 5> after = layoutStreams(lf);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "stream " << i + 2;
}

TEST(MarginEditor, AnAutosaveWhileAMarginIsOpenWritesEachStreamAsAfterClosingIt)
{
    // A fresh frame for each margin, so what one margin typed does not show up in the next.
    for (int k = 1; k <= 4; ++k) {
        LayoutFrame lf(numberedParagraphs(150), HeaderWithFields,
                       withLayoutRules(QStringLiteral(".QW_abc {color: red}"), true));
        lf.showLayout();
        TQWDocFrm &f = *lf.frame;
        ASSERT_GE(lf.state().Pages().size(), 3);
        lf.view->ToggleMarginEditor(k);
        ASSERT_EQ(lf.view->OpenMarginEditor(), k);
        // the margin's text is in the layout editor: type at its start
        engine::Element *body = lf.layoutDoc()->body();
        f.lay_le->setFocus();
        // While the margin is open, the layout editor's body is the margin's text, so typing at
        // its start edits the margin.
        f.lay_le->selection()->setCaret(engine::DomPosition{body, 0});
        QTest::keyClicks(f.lay_le, QStringLiteral("Zq"));
        settle();
        // The argument is true, and the recovery file is read back below.
        ASSERT_TRUE(lf.life->Autosave(true)) << k;
        const QString recovery = f.File().RecoveryPath();
        ASSERT_FALSE(recovery.isEmpty());
        const DocumentContent autosaved = ReadDocumentFile(recovery).content;
        // the writer goes on in the margin, undisturbed
        EXPECT_EQ(lf.view->OpenMarginEditor(), k);
        EXPECT_TRUE(lf.layoutDoc()->body()->innerText().contains(QStringLiteral("Zq")));

        lf.view->ToggleMarginEditor(k);
        ASSERT_EQ(lf.view->OpenMarginEditor(), 0);
        const std::array<QString, 5> closed = layoutStreams(lf);
        // Margin k is stored in editorHtml[k + 1] (k = 1 -> editorHtml[2], stream 3).
        const size_t margin = size_t(k) + 1;
        EXPECT_TRUE(autosaved.editorHtml[margin].contains(QStringLiteral("Zq"))) << k;
        EXPECT_FALSE(autosaved.editorHtml[margin].contains(QStringLiteral("Line 149"))) << k;
        // The autosave writes the margin's text to the margin's stream and the page content to
        // streams 1 and 2, as if the margin were closed.
        EXPECT_FALSE(autosaved.editorHtml[1].contains(QStringLiteral("Zq"))) << k;
        EXPECT_TRUE(autosaved.editorHtml[1].contains(QStringLiteral("Line 149"))) << k;
        EXPECT_TRUE(autosaved.editorHtml[0].contains(QStringLiteral("Line 149"))) << k;
        // closed[i] holds editorHtml[i + 1], so the autosave must match a save made after closing
        // the margin, stream by stream.
        for (size_t i = 0; i < closed.size(); ++i)
            EXPECT_EQ(autosaved.editorHtml[i + 1], closed[i]) << "margin " << k << " stream " << i + 2;
    }
}

TEST(MarginEditor, TheRecoveryThumbnailShowsThePageWhileAMarginIsOpen)
{
    // the layout's own rule shows on the page, the margins' text does not
    LayoutFrame lf(numberedParagraphs(40), HeaderWithFields, withLayoutRules(QStringLiteral("p {font-size: 30pt}"), true));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    // Each call autosaves and decodes the thumbnail stored in the recovery file.
    auto thumbnail = [&] {
        EXPECT_TRUE(lf.life->Autosave(true));
        return QImage::fromData(ReadDocumentThumbnail(f.File().RecoveryPath()));
    };
    const QImage page = thumbnail();
    ASSERT_FALSE(page.isNull());
    for (int k = 1; k <= 4; ++k) {
        lf.view->ToggleMarginEditor(k);
        ASSERT_EQ(lf.view->OpenMarginEditor(), k);
        // Pixel for pixel the same image, whichever margin is open.
        EXPECT_TRUE(thumbnail() == page) << "margin " << k;
        lf.view->ToggleMarginEditor(k);
    }
    EXPECT_TRUE(thumbnail() == page);
}

TEST(MarginEditor, EachEditorOpenedOnPageThreeShowsPageThreeDimmed)
{
    LayoutFrame lf(numberedParagraphs(150));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    ASSERT_GE(lf.state().Pages().size(), 4);
    // GoToPage takes a zero-based index, so this is the third page.
    lf.view->GoToPage(2);
    const int top = lf.state().Pages().at(2).PageTop;
    const QString header = f.topmarginle->document()->getElementById(u"margincover")->innerText();
    for (int k = 1; k <= 4; ++k) {
        lf.view->ToggleMarginEditor(k);
        engine::HtmlView *m = lf.view->MarginEditor(k);
        engine::Document *md = m->document();
        // The margin editor fills the 602 x 931 content area at its origin.
        EXPECT_EQ(m->geometry(), QRect(QPoint(0, 0), QSize(602, 931))) << k;
        // The dimmed copy is scrolled to the same page top as the layout was.
        EXPECT_EQ(m->scrollPosition().y(), top) << k;
        EXPECT_TRUE(md->getElementById(u"margincover")->innerText().contains(QStringLiteral("Line 1")));
        // the cover dims the whole content; the room under the last page stays
        engine::Element *alpha = md->getElementById(u"alphacover");
        const QString height = alpha->style()->getPropertyValue(u"height");
        ASSERT_TRUE(height.endsWith(QStringLiteral("px"))) << height.toStdString();
        // The cover must reach at least the end of the last page's used height.
        EXPECT_GE(height.chopped(2).toInt(), lf.state().Pages().last().PageTop + lf.state().Pages().last().UsedHeight);
        // The bottom margin is copied so that both documents have the same room under the last
        // page.
        EXPECT_EQ(md->body()->style()->getPropertyValue(u"margin-bottom"),
                  lf.layoutDoc()->body()->style()->getPropertyValue(u"margin-bottom"));
        // While the margin text is in it, the layout editor is scrolled to the top.
        EXPECT_EQ(f.lay_le->scrollPosition().y(), 0);
        if (k == 1) {
            // For the first margin, the layout editor shows exactly the header text captured
            // before opening.
            EXPECT_EQ(lf.layoutDoc()->body()->innerText(), header);
        }
        lf.view->ToggleMarginEditor(k);
        EXPECT_EQ(lf.state().CurrentPage(), 2);
        // Closing restores the page and the scroll to its top.
        EXPECT_EQ(f.lay_le->scrollPosition().y(), top);
    }
}

TEST(MarginEditor, HeaderEditsAreKeptAndFormatCommandsLeaveThePagesAlone)
{
    LayoutFrame lf(numberedParagraphs(100));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    lf.view->GoToPage(1);
    const QList<LayoutPage> pages = lf.state().Pages();
    const QString bodyStyle = lf.layoutDoc()->body()->getAttribute(u"style");
    lf.view->ToggleMarginEditor(1);
    engine::Element *p = lf.layoutDoc()->body()->getElementsByTagName(u"p").at(0);
    f.lay_le->setFocus();
    f.lay_le->selection()->setCaret(engine::DomPosition{p->firstChild(), 0});
    QTest::keyClicks(f.lay_le, QStringLiteral("Report "));
    settle();
    // a format command on the header text: no new pages, the body's room stays
    auto *fc = f.Part<FormatCommands>();
    engine::Node *text = lf.layoutDoc()->body()->getElementsByTagName(u"p").at(0)->firstChild();
    // The selection covers the six characters of "Report".
    f.lay_le->selection()->setPositions({text, 0}, {text, 6});
    ttrvstylerec &r = fc->CurrentFormat();
    r.CommandKind = KindText;
    // The command code is passed through as it stands.
    r.CommandCode = QStringLiteral("xilsob");
    r.ApplyFlag = true;
    fc->ApplyFormatChange();
    settle();
    // The command changes no page and no body style, because the page content is not in the editor
    // while the margin is open.
    EXPECT_EQ(lf.state().Pages(), pages);
    EXPECT_EQ(lf.state().CurrentPage(), 1);
    EXPECT_EQ(lf.layoutDoc()->body()->getAttribute(u"style"), bodyStyle);
    EXPECT_EQ(lf.view->Navigator()->NavThumbnails().size(), pages.size());

    // leaving the page closes the editor and keeps the text
    lf.showCompose();
    EXPECT_EQ(lf.view->OpenMarginEditor(), 0);
    EXPECT_TRUE(f.File().TopMarginNote().contains(QStringLiteral("Report")));
    EXPECT_TRUE(f.File().TopMarginNote().contains(QStringLiteral("qwpno")));
    EXPECT_FALSE(f.ComposeRoot()->innerText().contains(QStringLiteral("Report")));
    ASSERT_EQ(lf.life->Save(), SaveOutcome::Saved);
    EXPECT_TRUE(lf.saved().topMarginNote.contains(QStringLiteral("Report")));
}

TEST(MarginEditor, AMarginDocumentWithoutItsSheetOrCoverGetsThemAndLosesNoText)
{
    LayoutFrame lf(numberedParagraphs(10));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    engine::Document *md = f.bottommarginle->document();
    engine::Element *sheet = md->getElementById(u"masterlayoutsheet");
    // The sheet may already be missing, so it is removed only if it is there.
    if (sheet)
        sheet->parentNode()->removeChild(sheet);
    const QString note = md->getElementById(u"margincover")->innerHTML();
    ASSERT_TRUE(note.contains(QStringLiteral("foot")));
    lf.view->ToggleMarginEditor(2);
    EXPECT_NE(md->getElementById(u"masterlayoutsheet"), nullptr);
    // Opening re-adds the sheet, and the layout editor shows the note's HTML exactly.
    EXPECT_EQ(lf.layoutDoc()->body()->innerHTML(), note);
    lf.view->ToggleMarginEditor(2);
    EXPECT_EQ(md->getElementById(u"margincover")->innerHTML(), note);

    // without its cover the page content still goes there and comes back
    engine::Element *cover = md->getElementById(u"margincover");
    // The margin document now has no cover to take the page content.
    cover->parentNode()->removeChild(cover);
    lf.view->ToggleMarginEditor(2);
    // Opening creates a cover, the page content goes into it, and closing gives it back to the
    // layout editor.
    EXPECT_TRUE(md->getElementById(u"margincover")->innerText().contains(QStringLiteral("Line 9")));
    lf.view->ToggleMarginEditor(2);
    EXPECT_TRUE(lf.layoutDoc()->body()->innerText().contains(QStringLiteral("Line 9")));
}

TEST(MarginEditor, TheDimmedPageLooksAsThePage)
{
    // A list, a heading and paragraphs, the document's own rule on one of them.
    QString content = QStringLiteral("<H1 dir=ltr>Report</H1><DIV dir=ltr lbullet>");
    for (int i = 1; i <= 6; ++i)
        content += QStringLiteral("<P dir=ltr bval=\"%1.\">Item %1 of a list long enough to wrap onto another line of the page</P>").arg(i);
    content += QStringLiteral("</DIV>") + numberedParagraphs(60)
               + QStringLiteral("<P class=QW_big dir=ltr>Own rule</P>");
    // The layout stream's sheet gives class QW_big a 30pt font, so the dimmed copy must apply the
    // document's own rule.
    LayoutFrame lf(content, HeaderWithFields, [](DocumentWriteData &d) {
        d.content.editorHtml[1] = QStringLiteral(
            "<HTML><HEAD><STYLE id=masterlayoutsheet>.QW_big {font-size: 30pt}</STYLE></HEAD><BODY></BODY></HTML>");
    });
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    ASSERT_GE(lf.state().Pages().size(), 2);
    lf.view->GoToPage(1);

    // Where each block of the content stands, from the first one, and the
    // text its lines show (list markers included).
    struct Place {
        QRectF box;
        QString text;
    };
    // Collects every p and h1 under root in document order. Each gets its border box shifted so
    // that the first element is at (0, 0), plus the text of its inline content, list markers
    // included.
    auto places = [](engine::HtmlView *v, engine::Element *root) {
        QList<Place> out;
        engine::layout::DocumentLayout &l = v->rendered()->layout();
        const engine::ElementList blocks = root->getElementsByTagName(u"*");
        const QPointF origin = l.borderBox(blocks.at(0)).topLeft();
        for (engine::Element *e : blocks) {
            if (!e->hasTagName(QLatin1StringView("p")) && !e->hasTagName(QLatin1StringView("h1")))
                continue;
            QString text;
            for (const engine::layout::InlineContent *ic : l.paragraphsOf(e->firstChild()))
                text += ic->text;
            out.append({l.borderBox(e).translated(-origin), text});
        }
        return out;
    };
    // Only the first mismatching block is reported, then the lambda returns, so one shift does not
    // produce a failure for every block after it.
    auto expectSame = [](const QList<Place> &seen, const QList<Place> &page, const char *what, int k) {
        ASSERT_EQ(seen.size(), page.size()) << what << " " << k;
        for (qsizetype i = 0; i < page.size(); ++i) {
            const Place &a = seen.at(i), &b = page.at(i);
            if (a.box == b.box && a.text == b.text)
                continue;
            ADD_FAILURE() << what << ", margin " << k << ", block " << i << ": " << a.text.toStdString() << " at "
                          << a.box.y() << " (" << a.box.width() << " x " << a.box.height() << "), on its page "
                          << b.text.toStdString() << " at " << b.box.y() << " (" << b.box.width() << " x "
                          << b.box.height() << ")";
            return;
        }
    };
    QList<Place> page = places(f.lay_le, lf.layoutDoc()->body());
    ASSERT_GT(page.size(), 60);
    // Index 0 is the H1, so index 1 is the first list item, starting with its "1." marker.
    ASSERT_TRUE(page.at(1).text.startsWith(QStringLiteral("1."))) << page.at(1).text.toStdString();
    // each editor opened twice: the dimmed content laid out anew, then its
    // layout kept from the last time; after a paragraph on the page grew
    // (so that its lines are its own again) once more
    for (int round = 0; round < 3; ++round) {
        for (int k = 1; k <= 4; ++k) {
            lf.view->ToggleMarginEditor(k);
            engine::HtmlView *m = lf.view->MarginEditor(k);
            expectSame(places(m, m->document()->getElementById(u"margincover")), page, "dimmed", k);
            lf.view->ToggleMarginEditor(k);
            expectSame(places(f.lay_le, lf.layoutDoc()->body()), page, "closed", k);
        }
        // After round 1, item 3 (p index 2, page index 3 after the H1) grows past a line, and
        // round 2 checks the dimmed copy against the new layout.
        if (round == 1) {
            engine::Element *item = lf.layoutDoc()->body()->getElementsByTagName(u"p").at(2);
            f.lay_le->setFocus();
            // The new words go in at offset 4 of the item's text.
            f.lay_le->selection()->setCaret(engine::DomPosition{item->firstChild(), 4});
            QTest::keyClicks(f.lay_le, QStringLiteral(" with many more words than it had before, over a line"));
            settle();
            page = places(f.lay_le, lf.layoutDoc()->body());
            ASSERT_TRUE(page.at(3).text.contains(QStringLiteral("many more"))) << page.at(3).text.toStdString();
        }
    }
    // the margin documents show the layout's defaults (one sheet of them,
    // before their own) and store their own sheet alone
    EXPECT_EQ(f.topmarginle->document()->head()->getElementsByTagName(u"style").size(), 2);
    EXPECT_EQ(layoutStreams(lf)[1].count(QStringLiteral("<style"), Qt::CaseInsensitive), 1);
}

TEST(MarginEditor, OpeningAndClosingByDoubleClickKeepTheWritersPlace)
{
    LayoutFrame lf(numberedParagraphs(150));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    QScrollBar *desk = f.pageview->verticalScrollBar();
    // Without a scroll range, an unchanged scroll position would prove nothing.
    ASSERT_GT(desk->maximum(), 0) << "the page must not fit the desk";
    for (int k = 1; k <= 4; ++k) {
        lf.view->GoToPage(2);
        engine::HtmlView *m = lf.view->MarginEditor(k);
        QWidget *panel = lf.view->MarginPanel(k);
        // the writer has the margin in view and double-clicks it
        f.pageview->ensureWidgetVisible(panel, 0, 0);
        settle();
        const int place = desk->value();
        // The double click at (20, 20) lands inside margin k's own editor.
        QTest::mouseDClick(m->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        settle();
        ASSERT_EQ(lf.view->OpenMarginEditor(), k);
        // Opening must not scroll the desk, and the margin must stay at least partly in view.
        EXPECT_EQ(desk->value(), place) << "opening margin " << k;
        const QRect shown = QRect(panel->mapTo(f.pageview->viewport(), QPoint(0, 0)), panel->size());
        EXPECT_TRUE(f.pageview->viewport()->rect().intersects(shown)) << "margin " << k;

        // a double click on the dimmed page, well down it, closes the editor
        QTest::mouseDClick(m->viewport(), Qt::LeftButton, {}, QPoint(200, 300));
        settle();
        ASSERT_EQ(lf.view->OpenMarginEditor(), 0);
        EXPECT_EQ(desk->value(), place) << "closing margin " << k;
        EXPECT_EQ(lf.state().CurrentPage(), 2) << k;
        const int top = lf.state().Pages().at(2).PageTop;
        EXPECT_EQ(f.lay_le->scrollPosition().y(), top) << k;
        // the caret is on that page, so typing stays there
        const QRectF caret = f.lay_le->caretRectAt(f.lay_le->selection()->focus());
        // Adding the page top turns the caret's place into an offset down the whole layout.
        // PageOfOffset counts from 1, so 3 is the page at index 2.
        EXPECT_EQ(lf.view->PageOfOffset(int(caret.center().y()) + top), 3) << k;
    }
}
