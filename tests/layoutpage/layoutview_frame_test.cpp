// The Layout page in a whole frame: entering, pages, navigator, fields,
// contents, giving the layout back, saving, and what a visit leaves.
#include "LayoutFrameFixture.h"

#include "docframe/CaretLinePlace.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "layoutpage/LayoutDesk.h"
#include "layoutpage/MagnifierLens.h"
#include "layoutpage/PageNavigator.h"
#include "layoutpage/TableOfContents.h"
#include "services/DesktopAlert.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTabBar>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

using namespace mirevo;
using namespace mirevo::test;

namespace {

QString fieldText(engine::Document *d, const char *id, int n = 0)
{
    const engine::ElementList fields = d->getElementsByName(QString::fromLatin1(id));
    return n < fields.size() ? fields.at(n)->innerText() : QStringLiteral("<none>");
}

// This is the editor's vertical scroll in pixels. Adding it to a client rect gives an offset from
// the top of the document.
int scrollTop(LayoutFrame &lf) { return lf.frame->lay_le->scrollPosition().y(); }

} // namespace

TEST(LayoutViewFrame, EnteringBuildsThePageAndCutsTheDocumentIntoPages)
{
    LayoutFrame lf(numberedParagraphs(120));
    // Nothing is built before the first visit.
    EXPECT_FALSE(lf.state().LayoutBuilt());
    lf.showLayout();
    const PageLayoutState &st = lf.state();
    EXPECT_TRUE(st.LayoutBuilt());
    EXPECT_TRUE(st.LayoutCurrent());
    ASSERT_GE(st.Pages().size(), 3);
    EXPECT_EQ(st.CurrentPage(), 0);
    EXPECT_EQ(st.Pages().first().PageTop, 0);

    // A4 with 2.54 cm margins: 602 by 931 pixels of content on the desk
    TQWDocFrm &f = *lf.frame;
    LayoutDesk *desk = lf.view->Desk();
    // The sizes agree: 96 + 602 + 96 = 794 across and 96 + 931 + 96 = 1123 down the page.
    EXPECT_EQ(f.lay_le->geometry(), QRect(0, 0, 602, 931));
    EXPECT_EQ(f.lay_le->parentWidget(), desk->renderview);
    EXPECT_EQ(desk->renderview->geometry(), QRect(96, 96, 602, 931));
    EXPECT_EQ(desk->layoutp->size(), QSize(794, 1123));
    EXPECT_EQ(desk->layoutp->y(), 50);
    EXPECT_EQ(f.topmarginle->parentWidget(), desk->headp);
    // The editor shows no vertical scroll bar of its own.
    EXPECT_FALSE(f.lay_le->verticalScrollBar()->isVisible());

    // the layout holds the compose content; the cover hides page 2's start
    EXPECT_TRUE(lf.layoutDoc()->body()->innerText().contains(QStringLiteral("Line 119")));
    const LayoutPage &p1 = st.Pages().first();
    EXPECT_GT(p1.UsedHeight, 800);
    // BottomGap is what the used height leaves of the 931 content pixels; a used height of 900
    // would leave 31.
    EXPECT_EQ(p1.BottomGap, 931 - p1.UsedHeight);
    // The spacer covers exactly that gap, starting at the used height, and it is visible only when
    // the gap is above zero.
    EXPECT_EQ(desk->spacer->geometry(), QRect(0, p1.UsedHeight, 602, p1.BottomGap));
    EXPECT_EQ(p1.BottomGap > 0, desk->spacer->isVisible());

    // navigator: a thumbnail per page, the first one current
    PageNavigator *nav = lf.view->Navigator();
    ASSERT_EQ(nav->NavThumbnails().size(), st.Pages().size());
    EXPECT_TRUE(nav->NavThumbnails().first()->IsCurrent());
    // The total label reads the count, a newline, then "Pages".
    EXPECT_EQ(nav->totpages->text(), QStringLiteral("%1\nPages").arg(st.Pages().size()));

    // the header and footer show the page number and count
    EXPECT_EQ(fieldText(lf.marginDoc(f.topmarginle), "qwpno"), QStringLiteral("1"));
    EXPECT_EQ(fieldText(lf.marginDoc(f.topmarginle), "qwtotpages"), QString::number(st.Pages().size()));
    EXPECT_EQ(fieldText(lf.marginDoc(f.bottommarginle), "qwpno"), QStringLiteral("1"));
    EXPECT_TRUE(lf.marginDoc(f.topmarginle)->getElementById(u"alphacover"));

    // every page's lines: each line box shows on the page that starts at or
    // above it, and none lies under a cover
    engine::RenderedDocument *r = f.lay_le->rendered();
    for (const QRectF &line : r->getContentClientRects(lf.layoutDoc()->body())) {
        const int top = int(line.top()) + scrollTop(lf);
        // PageOfOffset numbers pages from 1, so subtracting one gives the index into Pages.
        const int page = lf.view->PageOfOffset(top) - 1;
        const LayoutPage &pg = st.Pages().at(page);
        if (page + 1 < st.Pages().size()) {
            // Every page except the last must end its lines within its used height, with one pixel
            // allowed for rounding.
            EXPECT_LE(line.bottom() + scrollTop(lf) - pg.PageTop, pg.UsedHeight + 1) << top;
        }
        // Every page, the last included, must keep its lines within the 931 content pixels, with
        // half a pixel allowed.
        EXPECT_LE(line.bottom() + scrollTop(lf) - pg.PageTop, 931.5) << top;
    }
}

TEST(LayoutViewFrame, ThumbnailsAndTheGoToBoxShowPagesAndTheFieldsFollow)
{
    LayoutFrame lf(numberedParagraphs(150));
    lf.showLayout();
    const PageLayoutState &st = lf.state();
    const int count = int(st.Pages().size());
    ASSERT_GE(count, 4);
    PageNavigator *nav = lf.view->Navigator();
    engine::Document *header = lf.marginDoc(lf.frame->topmarginle);

    // Clicking the second thumbnail makes it current, scrolls to page 2's top and renumbers the
    // header.
    QTest::mouseClick(nav->NavThumbnails().at(1), Qt::LeftButton);
    settle();
    EXPECT_EQ(st.CurrentPage(), 1);
    EXPECT_EQ(scrollTop(lf), st.Pages().at(1).PageTop);
    EXPECT_EQ(fieldText(header, "qwpno"), QStringLiteral("2"));
    EXPECT_TRUE(nav->NavThumbnails().at(1)->IsCurrent());
    EXPECT_FALSE(nav->NavThumbnails().at(0)->IsCurrent());
    const LayoutPage &p2 = st.Pages().at(1);
    // The spacer moves to page 2's own used height.
    EXPECT_EQ(lf.view->Desk()->spacer->geometry().top(), p2.UsedHeight);

    const struct {
        const char *typed;
        int page;
    } rows[] = {{"3", 3}, {"0", 1}, {"-5", 1}, {"x", 1}, {"99", count}, {"2", 2}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        // Clicking the total label opens the go-to box, and Return closes it again.
        QTest::mouseClick(nav->totpages, Qt::LeftButton);
        ASSERT_TRUE(nav->egotopage->isVisible());
        nav->egotopage->setText(QString::fromLatin1(row.typed));
        QTest::keyClick(nav->egotopage, Qt::Key_Return);
        settle();
        EXPECT_FALSE(nav->egotopage->isVisible());
        EXPECT_EQ(st.CurrentPage(), row.page - 1);
        EXPECT_EQ(scrollTop(lf), st.Pages().at(row.page - 1).PageTop);
        EXPECT_TRUE(nav->NavThumbnails().at(row.page - 1)->IsCurrent());
        EXPECT_EQ(fieldText(header, "qwpno"), QString::number(row.page));
    }
}

TEST(LayoutViewFrame, ThePageOnViewFollowsTheCaretAndOtherwiseStaysPut)
{
    LayoutFrame lf(numberedParagraphs(120));
    lf.showLayout();
    const PageLayoutState &st = lf.state();
    const int last = int(st.Pages().size()) - 1;
    ASSERT_GE(last, 2);
    lf.view->GoToPage(1);
    const int top = st.Pages().at(1).PageTop;
    ASSERT_EQ(scrollTop(lf), top);

    // Anything but the view that scrolls the editor is undone.
    lf.frame->lay_le->scrollTo(0, top + 400);
    EXPECT_EQ(scrollTop(lf), top);

    // The caret moved by keys takes the view to its page, fields and
    // thumbnail with it.
    lf.frame->lay_le->setFocus();
    // Ctrl+End puts the caret at the end of the document, which is on the last page.
    QTest::keyClick(lf.frame->lay_le, Qt::Key_End, Qt::ControlModifier);
    settle();
    EXPECT_EQ(st.CurrentPage(), last);
    EXPECT_EQ(scrollTop(lf), st.Pages().at(last).PageTop);
    EXPECT_EQ(fieldText(lf.marginDoc(lf.frame->topmarginle), "qwpno"), QString::number(last + 1));
    QTest::keyClick(lf.frame->lay_le, Qt::Key_Home, Qt::ControlModifier);
    settle();
    EXPECT_EQ(st.CurrentPage(), 0);
    EXPECT_EQ(scrollTop(lf), 0);

    // Arrows across a page's foot: Down from page 1's last line shows page
    // 2, Up brings page 1 back.
    engine::RenderedDocument *r = lf.frame->lay_le->rendered();
    engine::Element *foot = nullptr;
    // The loop overwrites foot on each match, so it ends holding the lowest paragraph whose bottom
    // lies within page 1's used height, with half a pixel allowed.
    for (engine::Element *p : lf.layoutDoc()->body()->getElementsByTagName(u"p"))
        if (r->getBoundingClientRect(p).bottom() <= st.Pages().first().UsedHeight + 0.5)
            foot = p;
    ASSERT_TRUE(foot);
    // The desk scrolls to show the caret's line at the page's foot.
    auto caretOnDesk = [&] {
        engine::HtmlView *le = lf.frame->lay_le;
        const QPoint caret = le->viewport()->mapTo(lf.frame->pageview->viewport(),
                                                   le->caretRectAt(le->selection()->focus()).center().toPoint());
        return lf.frame->pageview->viewport()->rect().contains(caret);
    };
    // Page 1's used part is taller than the desk's viewport, so the foot line is off screen unless
    // the desk scrolls, and caretOnDesk tests exactly that.
    ASSERT_GT(st.Pages().first().UsedHeight, lf.frame->pageview->viewport()->height());
    lf.frame->lay_le->selection()->setCaret(engine::DomPosition{foot->firstChild(), 1});
    settle();
    EXPECT_EQ(st.CurrentPage(), 0);
    EXPECT_TRUE(caretOnDesk());
    // Down from the foot line crosses onto page 2.
    QTest::keyClick(lf.frame->lay_le, Qt::Key_Down);
    settle();
    EXPECT_EQ(st.CurrentPage(), 1);
    EXPECT_EQ(scrollTop(lf), st.Pages().at(1).PageTop);
    QTest::keyClick(lf.frame->lay_le, Qt::Key_Up);
    settle();
    EXPECT_EQ(st.CurrentPage(), 0);
    EXPECT_EQ(scrollTop(lf), 0);
}

TEST(LayoutViewFrame, LeavingGivesTheLayoutBackWithPlaceholdersAndEmptyContents)
{
    // The contents div comes first, then an H1 with escaped characters, a paragraph with a qwpno
    // placeholder, and 60 paragraphs before the H2, so the H2 falls past page 1.
    const QString content = QStringLiteral("<DIV dir=ltr toc=true name=parablock id=listcover></DIV>"
                                           "<H1 dir=ltr>A &lt; B &amp; C</H1><P dir=ltr>on <SPAN id=qwpno>[pageno]</SPAN></P>")
                            + numberedParagraphs(60) + QStringLiteral("<H2 dir=ltr>Later</H2>") + numberedParagraphs(60);
    LayoutFrame lf(content);
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    ASSERT_GE(lf.state().Pages().size(), 3);
    // the contents: two entries numbered with their pages, text kept as text
    engine::Element *toc = lf.layoutDoc()->getElementById(u"listcover");
    ASSERT_TRUE(toc);
    QStringList nums, texts;
    for (engine::Element *s : toc->getElementsByTagName(u"span"))
        (s->id() == QLatin1String("num") ? nums : texts) << s->innerText();
    // The escaped characters come back as plain text.
    EXPECT_EQ(texts, (QStringList{"A < B & C", "Later"}));
    // The second entry's number must be the page that holds the H2's top.
    const int laterPage = lf.view->PageOfOffset(HeadingTop(*f.lay_le->rendered(),
                                                           lf.layoutDoc()->getElementsByTagName(u"h2").at(0)));
    EXPECT_GT(laterPage, 1);
    EXPECT_EQ(nums, (QStringList{"1", QString::number(laterPage)}));
    EXPECT_EQ(fieldText(lf.layoutDoc(), "qwpno"), QStringLiteral("1"));

    lf.showCompose();
    const QString compose = f.ComposeRoot()->innerHTML();
    // Back in Compose, the qwpno span holds its placeholder text again and not the number. On
    // failure the first 400 characters are printed.
    EXPECT_TRUE(compose.contains(QStringLiteral("<span id=\"qwpno\">[pageno]</span>"))) << compose.left(400).toStdString();
    // The contents div comes back empty.
    EXPECT_EQ(f.ComposeRoot()->getElementsByTagName(u"div").at(0)->innerHTML(), QString());
    // the header was not edited: its text stays as the file had it
    EXPECT_EQ(f.File().TopMarginNote(), HeaderWithFields);
    EXPECT_FALSE(f.Modified());
}

// The content a visit replaces is freed before the new one is laid out:
// freed afterwards (as the contents' numbers replace their text), it would
// throw away the layout just built.
TEST(LayoutViewFrame, EnteringFreesTheOldContentBeforeLayingOutTheNew)
{
    struct Case {
        const char *name;
        QString content, storedLayout;
    };
    // Four H1 parts, each followed by 100 paragraphs, come under a contents div.
    QString headed = QStringLiteral("<DIV toc=true></DIV>");
    for (int i = 0; i < 4; ++i)
        headed += QStringLiteral("<H1>Part %1</H1>").arg(i) + numberedParagraphs(100);
    // One case has a stored layout of three paragraphs under 400 compose paragraphs; the other has
    // no stored layout and has contents to fill.
    const Case cases[] = {
        {"an earlier, shorter layout", numberedParagraphs(400), composeStream(numberedParagraphs(3))},
        {"no layout yet, a table of contents", headed, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stream 1 is replaced only when the case has a stored layout.
        LayoutFrame lf(c.content, HeaderWithFields, [&](DocumentWriteData &d) {
            if (!c.storedLayout.isEmpty())
                d.content.editorHtml[1] = c.storedLayout;
        });
        engine::Document *d = lf.layoutDoc();
        int passes = 0; // over the new content
        // On each nodesReleased, the observer records how many passes over the new content had
        // already run.
        struct Releases : engine::MutationObserver {
            QList<int> passesBefore;
            const int *passes = nullptr;
            void documentMutated(const engine::MutationRecord &) override {}
            void nodesReleased() override { passesBefore.append(*passes); }
        } releases;
        releases.passes = &passes;
        d->addObserver(&releases);
        engine::layout::DocumentLayout &layout = lf.frame->lay_le->rendered()->layout();
        // A relayout counts only once the body holds the new content's text; the bool adds 0 or 1.
        layout.onRelayout = [&] { passes += d->body()->innerText().contains(QStringLiteral("Line 99")); };
        lf.showLayout();
        // The hook and the observer go before the loop iteration ends, because both refer to
        // passes, d and releases, which are locals of this iteration.
        layout.onRelayout = {};
        d->removeObserver(&releases);
        EXPECT_GT(passes, 0);
        // Every recorded release came while passes was 0, so all old nodes were freed before any
        // layout of the new content.
        EXPECT_EQ(releases.passesBefore.count(0), releases.passesBefore.size()) << releases.passesBefore.size();
    }
}

TEST(LayoutViewFrame, AVisitWithoutEditsLeavesTheDocumentUnmodified)
{
    LayoutFrame lf(numberedParagraphs(80));
    TQWDocFrm &f = *lf.frame;
    auto *editor = f.Part<ComposeEditor>();
    ASSERT_TRUE(editor);
    const QString before = f.ComposeRoot()->innerHTML();
    lf.showLayout();
    lf.view->GoToPage(1);
    lf.view->UpdatePageNumbers();
    lf.showCompose();
    lf.showLayout();
    lf.showCompose();
    EXPECT_FALSE(f.Modified());
    // The Compose undo button stays disabled after these visits.
    EXPECT_FALSE(f.ctundo->isEnabled());
    EXPECT_EQ(f.ComposeRoot()->innerHTML(), before);
    // and a visit to another page from the Layout page
    lf.showLayout();
    // Leaving the Layout page for the File page must not mark the document modified either.
    f.ShowPage(TQWDocFrm::PageFile);
    settle();
    EXPECT_FALSE(f.Modified());
}

TEST(LayoutViewFrame, AnEditOnTheLayoutPageIsSavedInBothStreamsAndReopens)
{
    LayoutFrame lf(numberedParagraphs(30));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    engine::Element *first = lf.layoutDoc()->body()->getElementsByTagName(u"p").at(0);
    f.lay_le->setFocus();
    f.lay_le->selection()->setCaret(engine::DomPosition{first->firstChild(), 0});
    // The text is typed at the start of the first paragraph.
    QTest::keyClicks(f.lay_le, QStringLiteral("Edited "));
    settle();
    EXPECT_TRUE(f.Modified());
    ASSERT_EQ(lf.life->Save(), SaveOutcome::Saved);
    EXPECT_FALSE(f.Modified());
    // the page still shows its numbers after the save
    EXPECT_EQ(fieldText(lf.marginDoc(f.topmarginle), "qwpno"), QStringLiteral("1"));
    const DocumentContent saved = lf.saved();
    // Both streams 0 and 1 hold the edit. Stream 0 holds no number inside a span, so page numbers
    // are not written into it.
    EXPECT_TRUE(saved.editorHtml[0].contains(QStringLiteral("Edited Line 1")));
    EXPECT_TRUE(saved.editorHtml[1].contains(QStringLiteral("Edited Line 1")));
    EXPECT_FALSE(saved.editorHtml[0].contains(QStringLiteral(">1</span>")));

    lf.reopen();
    EXPECT_TRUE(lf.frame->ComposeRoot()->innerText().contains(QStringLiteral("Edited Line 1")));
    lf.showLayout();
    EXPECT_TRUE(lf.layoutDoc()->body()->innerText().contains(QStringLiteral("Edited Line 1")));
}

TEST(LayoutViewFrame, PageTemplateIsSavedAsReadAndPixelsComeFromCentimetres)
{
    LayoutPage odd = DefaultLayoutPage();
    // The reserved fields, scale and page index must be saved back exactly as they were read.
    odd.Reserved3 = {1, 2, 3, 4, 5};
    odd.Reserved316 = 0xdeadbeef;
    odd.Scale = 150;
    odd.PageIndex = 7;
    // stale pixel sizes: the centimetres (A5) decide
    odd.HeightCm = 21.0;
    odd.WidthCm = 14.8;
    odd.TopCm = odd.BottomCm = odd.LeftCm = odd.RightCm = 1.0;
    LayoutFrame lf(numberedParagraphs(40), HeaderWithFields, [&](DocumentWriteData &d) { d.content.pageTemplate = odd; });
    lf.showLayout();
    const LayoutPage t = lf.view->BuildTemplate();
    // 21 cm gives 794 pixels, 14.8 cm gives 559, and 1 cm gives 38. The editor loses 2 × 38 = 76
    // on each axis, which makes it 483 by 718.
    EXPECT_EQ(t.PageHeightPx, 794);
    EXPECT_EQ(t.PageWidthPx, 559);
    EXPECT_EQ(t.TopPx, 38);
    EXPECT_EQ(lf.frame->lay_le->size(), QSize(559 - 76, 794 - 76));
    lf.frame->lay_le->setFocus();
    // Typing x marks the document modified, so the save below writes.
    QTest::keyClicks(lf.frame->lay_le, QStringLiteral("x"));
    ASSERT_EQ(lf.life->Save(), SaveOutcome::Saved);
    EXPECT_EQ(lf.saved().pageTemplate, odd);
}

TEST(LayoutViewFrame, ALayoutWithoutItsSheetsGetsThem)
{
    LayoutFrame lf(numberedParagraphs(5), HeaderWithFields, [](DocumentWriteData &d) {
        // Stream 1 is given a layout with an empty head and an empty body.
        d.content.editorHtml[1] = QStringLiteral("<HTML><HEAD></HEAD><BODY></BODY></HTML>");
    });
    lf.showLayout();
    engine::Document *d = lf.layoutDoc();
    engine::Element *master = d->getElementById(u"masterlayoutsheet");
    engine::Element *defaults = d->getElementById(u"qwdefaults");
    ASSERT_TRUE(master && defaults);
    // The defaults sheet that was added holds the H1[dir=ltr] rule.
    EXPECT_TRUE(defaults->innerHTML().contains(QStringLiteral("H1[dir=ltr]")));
    // The state's style sheet is the master element's own sheet.
    EXPECT_EQ(lf.state().LayoutStyleSheet(), master->sheet());
    // Adding the sheets does not mark the document modified.
    EXPECT_FALSE(lf.frame->Modified());
}

TEST(LayoutViewFrame, LinesAddedAtAPageFootRepaginateAndTheCaretFollows)
{
    LayoutFrame lf(numberedParagraphs(120));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    const PageLayoutState &st = lf.state();
    const int usedBefore = st.Pages().first().UsedHeight;
    const int pagesBefore = int(st.Pages().size());
    // the last paragraph of page 1
    engine::RenderedDocument *r = f.lay_le->rendered();
    engine::Element *last = nullptr;
    for (engine::Element *p : lf.layoutDoc()->body()->getElementsByTagName(u"p"))
        if (r->getBoundingClientRect(p).bottom() <= usedBefore + 0.5)
            last = p;
    ASSERT_TRUE(last);
    const QString text = last->innerText();
    f.lay_le->setFocus();
    // Enter before the page's last line pushes that line to page 2
    f.lay_le->selection()->setCaret(engine::DomPosition{last->firstChild(), 0});
    QTest::keyClick(f.lay_le, Qt::Key_Return);
    settle();
    // its text now starts page 2
    engine::Element *moved = nullptr;
    // The paragraph is found again by its text, since after the split the text may sit in a
    // different element.
    for (engine::Element *p : lf.layoutDoc()->body()->getElementsByTagName(u"p"))
        if (p->innerText() == text)
            moved = p;
    ASSERT_TRUE(moved);
    const int movedTop = int(r->getBoundingClientRect(moved).top()) + scrollTop(lf);
    // PageOfOffset is 1-based, so 2 means the second page.
    EXPECT_EQ(lf.view->PageOfOffset(movedTop), 2);
    EXPECT_GE(int(st.Pages().size()), pagesBefore);
    EXPECT_EQ(lf.view->Navigator()->NavThumbnails().size(), st.Pages().size());
    // the caret's line is on the page on view
    EXPECT_EQ(st.CurrentPage(), 1);
    EXPECT_EQ(scrollTop(lf), st.Pages().at(1).PageTop);
    // The view's last scroll height matches the body's current scroll height.
    EXPECT_EQ(lf.view->LastScrollHeight(), r->scrollHeight(lf.layoutDoc()->body()));
}

TEST(LayoutViewFrame, WheelOverTheDeskAndTheNavigator)
{
    LayoutFrame lf(numberedParagraphs(400));
    // A 700 by 600 frame is small enough that the desk can scroll both ways.
    lf.frame->resize(700, 600);
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    QScrollBar *v = f.pageview->verticalScrollBar(), *h = f.pageview->horizontalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    ASSERT_GT(h->maximum(), 0);
    // Sends an angle-delta wheel event at point (10, 10) of the widget; a negative delta scrolls
    // down.
    auto wheel = [](QWidget *w, int delta, Qt::KeyboardModifiers mods) {
        const QPoint at(10, 10);
        QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    const int top = scrollTop(lf);
    // A wheel notch over the editor moves the desk by one single step, while the editor's own
    // scroll stays put.
    wheel(f.lay_le->viewport(), -120, Qt::NoModifier);
    EXPECT_EQ(v->value(), v->singleStep());
    EXPECT_EQ(scrollTop(lf), top); // the page itself never scrolls
    wheel(f.pageview->viewport(), 120, Qt::NoModifier);
    EXPECT_EQ(v->value(), 0);
    // With Shift held, the wheel moves the horizontal bar and leaves the vertical one at 0.
    wheel(f.pageview->viewport(), -120, Qt::ShiftModifier);
    EXPECT_EQ(h->value(), h->singleStep());
    EXPECT_EQ(v->value(), 0);

    QScrollBar *nav = lf.view->Navigator()->navbar->verticalScrollBar();
    // The thumbnails, at 32 pixels each, must be taller than the navbar so that it can scroll.
    ASSERT_GT(lf.view->Navigator()->NavThumbnails().size() * 32, lf.view->Navigator()->navbar->height());
    wheel(lf.view->Navigator()->navbar->viewport(), -120, Qt::NoModifier);
    // One notch moves the navigator's scroll by 10.
    EXPECT_EQ(nav->value(), 10);
    wheel(lf.view->Navigator()->navbar->viewport(), 120, Qt::NoModifier);
    EXPECT_EQ(nav->value(), 0);
}

TEST(LayoutViewFrame, ResizingCentresThePageAndWrapsTheComposeToolBar)
{
    LayoutFrame lf(numberedParagraphs(20));
    TQWDocFrm &f = *lf.frame;
    lf.showLayout();
    f.resize(1400, 900);
    settle();
    const int wide = f.pageview->width();
    // In a wide frame the page is centred: half the view's width minus half of 794.
    EXPECT_EQ(lf.view->Desk()->layoutp->x(), wide / 2 - 794 / 2);
    f.resize(800, 900);
    settle();
    // When the frame is too narrow to centre the page, it sits at x 50.
    EXPECT_EQ(lf.view->Desk()->layoutp->x(), 50);

    lf.showCompose();
    // Counted over both rows: at the fixture's first width the last buttons may already have wrapped.
    const auto *startRow2 = f.ComposeP->findChild<QToolBar *>(QStringLiteral("composertools2"));
    // This counts the buttons over both rows.
    const int buttons = int(f.composertools->actions().size() + (startRow2 ? startRow2->actions().size() : 0));
    f.resize(1300, 900);
    settle();
    // When the frame is wide, the tools fit one row 41 high and the second row is absent or
    // hidden.
    EXPECT_EQ(f.composertools->height(), 41);
    auto *row2 = f.ComposeP->findChild<QToolBar *>(QStringLiteral("composertools2"));
    EXPECT_TRUE(!row2 || row2->isHidden());
    f.resize(600, 900);
    settle();
    row2 = f.ComposeP->findChild<QToolBar *>(QStringLiteral("composertools2"));
    ASSERT_TRUE(row2);
    EXPECT_FALSE(row2->isHidden());
    // Two rows take 82 pixels, the buttons are split between them, and none is lost.
    EXPECT_EQ(f.composertools->height() + row2->height(), 82);
    EXPECT_GT(row2->actions().size(), 0);
    EXPECT_EQ(f.composertools->actions().size() + row2->actions().size(), buttons);
    // The fullscreen button moves to the second row when the frame is narrow and returns to the
    // first when it is wide.
    EXPECT_EQ(f.ctfullscreenbtn->parentWidget(), row2);
    f.resize(1300, 900);
    settle();
    EXPECT_EQ(f.composertools->actions().size(), buttons);
    EXPECT_EQ(f.ctfullscreenbtn->parentWidget(), f.composertools);
}

TEST(LayoutViewFrame, RulerLensAndDeskClick)
{
    LayoutFrame lf(numberedParagraphs(40));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    ASSERT_TRUE(f.ltruler->isEnabled());
    f.pageview->verticalScrollBar()->setValue(100);
    f.ltruler->click();
    auto *ruler = f.pageview->findChild<TQWDRulerPnl *>(QStringLiteral("rulerp"));
    ASSERT_TRUE(ruler);
    // The ruler follows the desk's scroll: x is the horizontal value + 40, and y is 100 + 40 =
    // 140.
    EXPECT_EQ(ruler->pos(), QPoint(f.pageview->horizontalScrollBar()->value() + 40, 140));
    EXPECT_EQ(ruler->size(), QSize(193, 28));
    f.ltruler->click();
    settle();
    // A second click removes the ruler.
    EXPECT_FALSE(f.pageview->findChild<TQWDRulerPnl *>(QStringLiteral("rulerp")));

    f.ltzoom->click();
    ASSERT_TRUE(lf.view->Magnifier());
    EXPECT_TRUE(lf.view->Magnifier()->isVisible());
    f.ltzoom->click();
    EXPECT_FALSE(lf.view->Magnifier()->isVisible());
    // the lens goes with the page
    f.ltzoom->click();
    // Leaving the page unchecks the zoom button and hides the lens.
    lf.showCompose();
    EXPECT_FALSE(f.ltzoom->isChecked());
    EXPECT_FALSE(lf.view->Magnifier()->isVisible());

    lf.showLayout();
    engine::Element *p = lf.layoutDoc()->body()->getElementsByTagName(u"p").at(0);
    f.lay_le->selection()->setPositions(engine::DomPosition{p->firstChild(), 0}, engine::DomPosition{p->firstChild(), 4});
    ASSERT_FALSE(f.lay_le->selection()->isCollapsed());
    // A click on the desk at (5, 5) collapses the selection.
    QTest::mouseClick(lf.view->Desk(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(f.lay_le->selection()->isCollapsed());
}

TEST(LayoutViewFrame, TheFirstVisitShowsTheTipOnce)
{
    LayoutFrame lf(numberedParagraphs(3));
    TQWDocFrm &f = *lf.frame;
    const QString marker = UserDataFolder + QStringLiteral("layout.mrk");
    // Removing the marker makes this count as a first visit, and clearing AlertTarget lets the
    // visit's alert be seen.
    QFile::remove(marker);
    AlertTarget.clear();
    lf.showLayout();
    EXPECT_EQ(AlertTarget, LayoutView::LayoutTipTarget);
    EXPECT_TRUE(QFileInfo::exists(marker));
    int tips = 0;
    // Exactly one top-level DesktopAlert with the tip's target is expected.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *alert = qobject_cast<DesktopAlert *>(w); alert && alert->target() == LayoutView::LayoutTipTarget) {
            EXPECT_EQ(alert->header(), QStringLiteral("This is the first time you have visited the Layout View"));
            EXPECT_EQ(alert->size(), QSize(330, 75));
            // Over neither the page tabs nor the line of the caret.
            const QRect tabs(lf.frame->QWDocUI->TabBar()->mapToGlobal(QPoint(0, 0)), lf.frame->QWDocUI->TabBar()->size());
            // The alert must cover neither the tab bar nor the caret's line, both measured in
            // screen coordinates.
            EXPECT_FALSE(alert->geometry().intersects(tabs));
            const CaretLine line = CaretLineOf(f.lay_le);
            ASSERT_TRUE(line.valid);
            const QRect lineOnScreen(f.lay_le->viewport()->mapToGlobal(line.line.topLeft()), line.line.size());
            EXPECT_FALSE(alert->geometry().intersects(lineOnScreen));
            alert->close();
            ++tips;
        }
    EXPECT_EQ(tips, 1);
    AlertTarget.clear();
    // The marker now exists, so after a reopen the visit shows no tip.
    lf.reopen();
    lf.showLayout();
    EXPECT_TRUE(AlertTarget.isEmpty());
}

// A margin shows its text in the faces it is edited and printed in: the
// layout's default rules reach the margin documents, which store them not.
TEST(MarginFaces, AHeaderReadsAlikeInItsPanelAndItsEditor)
{
    LayoutFrame lf(numberedParagraphs(3), QStringLiteral("<P>Header words</P>"));
    lf.showLayout();
    TQWDocFrm &f = *lf.frame;
    // Finds the paragraph whose text is exactly "Header words", or gives null.
    auto headerP = [](engine::Document *d) {
        for (engine::Element *p : d->body()->getElementsByTagName(u"p"))
            if (p->innerText() == u"Header words")
                return p;
        return static_cast<engine::Element *>(nullptr);
    };
    engine::Element *shown = headerP(lf.marginDoc(f.topmarginle));
    ASSERT_NE(shown, nullptr);
    const engine::ComputedStyle panel = shown->computedStyle();
    // Opening margin editor 1 loads the header into the layout editor.
    lf.view->ToggleMarginEditor(1);
    settle();
    engine::Element *edited = headerP(lf.layoutDoc());
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->computedStyle().fontFamilies, panel.fontFamilies);
    EXPECT_EQ(edited->computedStyle().fontSize, panel.fontSize);
    // The panel's first font family is DejaVu Sans.
    EXPECT_EQ(panel.fontFamilies.value(0), QStringLiteral("DejaVu Sans"));
    // Saved while the editor is open and after it closed: the margin's
    // stream holds its own sheet alone.
    ASSERT_EQ(lf.life->Save(), SaveOutcome::Saved);
    // While the editor is open, stream 2 holds exactly one STYLE element.
    EXPECT_EQ(lf.saved().editorHtml[2].count(QStringLiteral("<STYLE"), Qt::CaseInsensitive), 1);
    // The editor is closed here if it is still open.
    if (lf.view->OpenMarginEditor() != 0)
        lf.view->ToggleMarginEditor(1);
    settle();
    // The panel shows the same element object again after the editor closes.
    EXPECT_EQ(headerP(lf.marginDoc(f.topmarginle)), shown);
    EXPECT_EQ(shown->computedStyle().fontFamilies, panel.fontFamilies);
    ASSERT_EQ(lf.life->Save(), SaveOutcome::Saved);
    const DocumentContent saved = lf.saved();
    // Each of streams 2 to 5 holds exactly one STYLE element.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(saved.editorHtml[size_t(i)].count(QStringLiteral("<STYLE"), Qt::CaseInsensitive), 1) << i;
}
