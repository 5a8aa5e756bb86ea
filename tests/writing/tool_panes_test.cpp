// The Picture, Lists, Headings and Symbols panes of the compose bar,
// opened in a real frame.
#include "ComposeObjectsFixture.h"

#include "docframe/ComposePaneBar.h"
#include "docframe/DocNamespaceProvider.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/editing/CommandTable.h"
#include "services/LocalPictureRegistry.h"
#include "services/SqliteDb.h"
#include "writing/panes/SymbolLibrary.h"
#include "writing/panes/Tqwcomtool_headings.h"
#include "writing/panes/Tqwcomtool_list.h"
#include "writing/panes/Tqwcomtool_picture.h"
#include "writing/panes/Tqwcomtool_symbols.h"
#include "writing/panes/Tsymbolfrm.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolBox>
#include <QToolButton>

using namespace mirevo;
using namespace mirevo::test;
using engine::Element;

namespace {

// Opens the pane bar item and returns its pane as Pane; the result is null when the item does not
// open, or through qobject_cast when the pane there is of another type, so callers ASSERT on it.
template <class Pane>
Pane *openPane(ObjectsFixture &t, int item)
{
    if (!t.f->compal->OpenItem(item))
        return nullptr;
    return qobject_cast<Pane *>(t.f->compal->Pane(item));
}

// Looked up again at each use, so a test checks whatever picture the document holds at that
// moment.
Element *firstImg(ObjectsFixture &t) { return t.doc()->getElementsByTagName(u"img").value(0); }

// Pictures of each kind, and files that are none, made in the test's folder.
struct PictureFiles {
    // Each picture is saved at its own size (png 40 x 30, jpeg 64 x 48, bmp 20 x 10, gif 3 x 2) so
    // the Assign test can tell from the written size which file was read; the other paths are a
    // text file named .png, the first half of the png, and a path that is never written.
    explicit PictureFiles(const ScratchDir &dir)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        png = dir.file(QStringLiteral("pic.png"));
        jpg = dir.file(QStringLiteral("photo.jpeg"));
        bmp = dir.file(QStringLiteral("bitmap.bmp"));
        gif = dir.file(QStringLiteral("anim.gif"));
        EXPECT_TRUE(img.save(png));
        EXPECT_TRUE(img.scaled(64, 48).save(jpg, "JPEG"));
        EXPECT_TRUE(img.scaled(20, 10).save(bmp, "BMP"));
        gif = writeGif(dir.file(QStringLiteral("anim.gif")));
        // A file that looks like a png by its name but holds plain text.
        text = write(dir.file(QStringLiteral("notes.png")), "just some text, no picture\n");
        QFile f(png);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Half of a valid png: it begins like one, but its data stops partway.
        truncated = write(dir.file(QStringLiteral("cut.png")), f.read(f.size() / 2));
        missing = dir.file(QStringLiteral("missing.png"));
    }
    // Writes the bytes and returns the path, so a member can be set and filled in one statement; a
    // failed open fails the current test, but the path is still returned.
    static QString write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A 3 x 2 GIF (Qt reads GIF but does not write it).
    static QString writeGif(const QString &path)
    {
        static const unsigned char bytes[] = {
            'G', 'I', 'F', '8', '9', 'a', 3, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255, ',', 0, 0, 0, 0,
            3, 0, 2, 0, 0, 2, 2, 0x44, 0x01, 0, ';'};
        // sizeof gives the array's full byte count, since the data is a byte array and not a
        // string with a terminator.
        return write(path, QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes));
    }
    QString png, jpg, bmp, gif, text, truncated, missing;
};

// A captioned picture in an imagecover div with a placeholder source, between two paragraphs and
// before a one-cell table, so the tests can move the selection from the picture to text or to a
// table cell.
const QString PictureDoc = QStringLiteral(
    "<P dir=ltr>before</P><DIV id=imagecover classname=imagewrap align=center>"
    "<IMG border=0 DefaultWidth=210 DefaultHeight=150 width=210 height=150 src=\"res://mirevo.exe/23/placeholder.jpg\">"
    "<DIV class=objectcaptions>Caption</DIV></DIV><P dir=ltr>after</P>"
    "<TABLE><TR><TD>cell</TD></TR></TABLE>");

} // namespace

// ---------------------------------------------------------------------------
// Picture pane

TEST(PicturePane, ShowsTheSelectedPictureAndDisablesItselfForAnythingElse)
{
    ObjectsFixture t(PictureDoc);
    auto *pane = openPane<Tqwcomtool_picture>(t, ComposePaneBar::Picture);
    ASSERT_NE(pane, nullptr);
    // The five controls that are enabled or disabled together.
    const QList<QWidget *> controls{pane->cppicfilename, pane->cppicbrowse, pane->cppicassignbtn, pane->cppicresetbtn,
                                    pane->cppicdeletebtn};
    // Checks the shown name and that every listed control has the same enabled state; the failing
    // control's object name is printed.
    auto check = [&](const QString &shown, bool enabled) {
        EXPECT_EQ(pane->cppicfilename->text(), shown);
        for (QWidget *w : controls)
            EXPECT_EQ(w->isEnabled(), enabled) << w->objectName().toStdString();
    };
    check(QStringLiteral("Not a picture"), false); // nothing selected when made

    // Selecting the picture as a control makes it the selected picture and fills the pane.
    t.sel()->selectControl(firstImg(t));
    EXPECT_EQ(t.f->Selection().SelectedPicture(), firstImg(t));
    // A placeholder source is shown as "Place holder" rather than as its address.
    check(QStringLiteral("Place holder"), true);
    EXPECT_EQ(pane->BrowseFolder, PicturesFolder);

    {
        SCOPED_TRACE("text");
        t.select(QStringLiteral("after"));
        // Selecting text leaves no picture selected, so the pane empties and disables itself.
        check(QStringLiteral("Not a picture"), false);
    }
    {
        SCOPED_TRACE("table cell");
        t.sel()->selectControl(firstImg(t));
        // Moving the caret into a table cell after the picture also counts as no picture.
        t.caret(QStringLiteral("cell"));
        check(QStringLiteral("Not a picture"), false);
    }
    {
        SCOPED_TRACE("a picture of a file: its path");
        // A file URL is shown as its local path, with %20 turned back into a space.
        firstImg(t)->setAttribute(QStringLiteral("src"), QStringLiteral("file:///tmp/My%20Pictures/a.png"));
        t.sel()->selectControl(firstImg(t));
        check(QStringLiteral("/tmp/My Pictures/a.png"), true);
    }
    // The pane made while a picture is selected shows it at once.
    t.f->compal->CloseItem(ComposePaneBar::Picture);
    pane = openPane<Tqwcomtool_picture>(t, ComposePaneBar::Picture);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->cppicfilename->text(), QStringLiteral("/tmp/My Pictures/a.png"));
}

TEST(PicturePane, AssignSetsTheFileAndItsNaturalSizeOrSaysWhyNot)
{
    // file points at a PictureFiles member, so each row names its file before the PictureFiles for
    // that row's folder exists; an empty message means the assign should succeed with the given
    // natural size.
    struct Row {
        const char *name;
        QString PictureFiles::*file;
        bool selectPicture;
        QString message; // empty: assigned
        int width, height;
    };
    const std::vector<Row> rows = {
        {"png", &PictureFiles::png, true, {}, 40, 30},
        {"jpeg", &PictureFiles::jpg, true, {}, 64, 48},
        {"bmp", &PictureFiles::bmp, true, {}, 20, 10},
        {"gif", &PictureFiles::gif, true, {}, 3, 2},
        {"text named .png", &PictureFiles::text, true, QStringLiteral("Corrupt picture file"), 0, 0},
        {"truncated png", &PictureFiles::truncated, true, QStringLiteral("Corrupt picture file"), 0, 0},
        {"missing file", &PictureFiles::missing, true, QStringLiteral("That file was not found"), 0, 0},
        {"missing file, nothing selected", &PictureFiles::missing, false, QStringLiteral("That file was not found"), 0, 0},
        {"no picture selected", &PictureFiles::png, false,
         QStringLiteral("Please clickt and select the picture first"), 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // An inline size of 500 x 400 is added to the picture so the test can see that a
        // successful assign drops it.
        ObjectsFixture t(QString(PictureDoc).replace(QStringLiteral("height=150 src"),
                                                     QStringLiteral("height=150 style=\"width: 500px; height: 400px\" src")));
        // A fresh fixture and a fresh set of files per row keep each row's document and undo
        // history apart.
        PictureFiles files(t.dir);
        auto *pane = openPane<Tqwcomtool_picture>(t, ComposePaneBar::Picture);
        ASSERT_NE(pane, nullptr);
        t.sel()->selectControl(firstImg(t));
        ASSERT_TRUE(firstImg(t)->hasAttribute(u"style"));
        // The document and undo count are taken after selecting, so a failed assign must leave
        // both exactly as they were.
        const QString before = t.root()->innerHTML();
        const int steps = int(t.ed->UndoHistory().size());
        // For the unselected rows the caret goes to text; the pane then disables itself, but the
        // assign is still called directly.
        if (!r.selectPicture)
            t.caret(QStringLiteral("after")); // (the pane disables itself; called all the same)
        pane->cppicfilename->setText(files.*r.file);
        // cppicassignbtnClick is called directly rather than through the button, because a
        // disabled button's click does nothing.
        pane->cppicassignbtnClick();
        Element *img = firstImg(t);
        // Every failure shows exactly one message and leaves the document unchanged; the row
        // "missing file, nothing selected" shows that a missing file is reported even when no
        // picture is selected.
        if (!r.message.isEmpty()) {
            EXPECT_TRUE(t.said(r.message)) << t.lines.join(u'|').toStdString();
            EXPECT_EQ(t.lines.size(), 1);
            EXPECT_EQ(t.root()->innerHTML(), before);
            continue;
        }
        EXPECT_TRUE(t.lines.isEmpty()) << t.lines.join(u'|').toStdString();
        // The source becomes the file's URL, and both the stored default size and the shown size
        // are read from the file itself, for example 64 x 48 for the jpeg.
        EXPECT_EQ(QUrl(img->getAttribute(u"src")).toLocalFile(), files.*r.file);
        EXPECT_EQ(img->getAttribute(u"DefaultWidth"), QString::number(r.width));
        EXPECT_EQ(img->getAttribute(u"DefaultHeight"), QString::number(r.height));
        EXPECT_EQ(img->getAttribute(u"width"), QString::number(r.width));
        EXPECT_EQ(img->getAttribute(u"height"), QString::number(r.height));
        // The old picture's size no longer covers the new one's.
        EXPECT_FALSE(img->hasAttribute(u"style"));
        EXPECT_EQ(pane->cppicfilename->text(), files.*r.file);
        // The view may read the chosen file.
        const auto served = t.life->Provider()->fetch(QUrl(img->getAttribute(u"src")));
        EXPECT_TRUE(served.found);
        EXPECT_FALSE(served.data.isEmpty());
        // One step, undone at once.
        ASSERT_EQ(int(t.ed->UndoHistory().size()), steps + 1);
        // Undo restores the old source, sizes and inline style along with the rest.
        t.ed->UndoCompose();
        EXPECT_EQ(t.root()->innerHTML(), before);
    }
}

TEST(PicturePane, BrowseStartsInThePicturesFolderAndFillsTheName)
{
    ObjectsFixture t(PictureDoc);
    auto *pane = openPane<Tqwcomtool_picture>(t, ComposePaneBar::Picture);
    ASSERT_NE(pane, nullptr);
    t.sel()->selectControl(firstImg(t));
    QString folder, filter;
    // The dialog is replaced by a function that records the start folder and filter and returns a
    // chosen path.
    pane->BrowseForPicture = [&](QWidget *, const QString &f, const QString &fl) {
        folder = f;
        filter = fl;
        return QStringLiteral("/pictures/chosen.png");
    };
    pane->cppicbrowse->click();
    EXPECT_EQ(folder, PicturesFolder);
    // The filter begins with the picture types and ends with all files.
    EXPECT_TRUE(filter.startsWith(QStringLiteral("All picture files (*.png *.jpg *.jpeg *.bmp *.gif)")));
    EXPECT_TRUE(filter.endsWith(QStringLiteral("All Files (*)")));
    EXPECT_EQ(pane->cppicfilename->text(), QStringLiteral("/pictures/chosen.png"));
    // Cancelled: the name stays.
    pane->BrowseForPicture = [](QWidget *, const QString &, const QString &) { return QString(); };
    pane->cppicbrowse->click();
    EXPECT_EQ(pane->cppicfilename->text(), QStringLiteral("/pictures/chosen.png"));
}

TEST(PicturePane, ResetUsesTheStoredOrTheShownNaturalSize)
{
    ScratchDir dir;
    PictureFiles files(dir);
    RegisterLocalPicture(files.png); // as a paste would
    const QString pngUrl = QUrl::fromLocalFile(files.png).toString();
    struct Row {
        const char *name;
        QString img;
        QString width, height; // empty: unchanged and a message
    };
    // Reset uses DefaultWidth and DefaultHeight when they are numbers (210 x 150) and otherwise
    // the size read from the file (40 x 30); a file that cannot be read leaves the picture alone
    // and reports a corrupt picture.
    const std::vector<Row> rows = {
        {"stored size", QStringLiteral("<IMG DefaultWidth=210 DefaultHeight=150 width=50 height=20 src=\"%1\">").arg(pngUrl),
         QStringLiteral("210px"), QStringLiteral("150px")},
        {"pasted picture", QStringLiteral("<IMG width=5 height=5 src=\"%1\">").arg(pngUrl), QStringLiteral("40px"),
         QStringLiteral("30px")},
        {"stored size is no number", QStringLiteral("<IMG DefaultWidth=abc DefaultHeight=\"\" src=\"%1\">").arg(pngUrl),
         QStringLiteral("40px"), QStringLiteral("30px")},
        {"nothing to show", QStringLiteral("<IMG width=5 height=5 src=\"file:///nowhere/gone.png\">"), {}, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ObjectsFixture t(QStringLiteral("<P dir=ltr>one ") + r.img + QStringLiteral(" two</P>"));
        auto *pane = openPane<Tqwcomtool_picture>(t, ComposePaneBar::Picture);
        ASSERT_NE(pane, nullptr);
        t.sel()->selectControl(firstImg(t));
        const QString before = t.root()->innerHTML();
        pane->cppicresetbtn->click();
        Element *img = firstImg(t);
        if (r.width.isEmpty()) {
            EXPECT_EQ(t.root()->innerHTML(), before);
            EXPECT_TRUE(t.said(QStringLiteral("Corrupt picture file")));
            continue;
        }
        // Reset writes the size as CSS pixels in the inline style, not as attributes.
        EXPECT_EQ(img->style()->getPropertyValue(u"width"), r.width);
        EXPECT_EQ(img->style()->getPropertyValue(u"height"), r.height);
        // The reset is one undo step with this caption, and undoing it restores the document.
        EXPECT_EQ(t.ed->UndoHistory().value(t.ed->UndoHistory().size() - 1), QStringLiteral("Reset Picture"));
        t.ed->UndoCompose();
        EXPECT_EQ(t.root()->innerHTML(), before);
    }
}

TEST(PicturePane, DeleteRemovesThePictureWithItsCover)
{
    ObjectsFixture t(PictureDoc);
    auto *pane = openPane<Tqwcomtool_picture>(t, ComposePaneBar::Picture);
    ASSERT_NE(pane, nullptr);
    t.sel()->selectControl(firstImg(t));
    // Delete takes out the whole imagecover div, caption included, not just the image.
    pane->cppicdeletebtn->click();
    EXPECT_EQ(t.doc()->getElementById(u"imagecover"), nullptr);
    // With the picture gone, the pane returns to its empty, disabled state.
    EXPECT_EQ(pane->cppicfilename->text(), QStringLiteral("Not a picture"));
    EXPECT_FALSE(pane->cppicdeletebtn->isEnabled());
    t.ed->UndoCompose();
    EXPECT_NE(t.doc()->getElementById(u"imagecover"), nullptr);
}

TEST(PicturePane, TheSavedDocumentStoresTheAssignedPicture)
{
    ObjectsFixture t(PictureDoc);
    PictureFiles files(t.dir);
    auto *pane = openPane<Tqwcomtool_picture>(t, ComposePaneBar::Picture);
    ASSERT_NE(pane, nullptr);
    t.sel()->selectControl(firstImg(t));
    pane->cppicfilename->setText(files.png);
    // Here the button itself is clicked, since a picture is selected and the pane is enabled.
    pane->cppicassignbtn->click();
    ASSERT_TRUE(t.lines.isEmpty()) << t.lines.join(u'|').toStdString();
    // Saving must store the file inside the document; the original is then deleted so the reopened
    // document can only draw on its own copy.
    ASSERT_EQ(t.life->Save(), SaveOutcome::Saved);
    QFile original(files.png);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QFile::remove(files.png); // the document holds its own copy
    t.open();
    Element *img = firstImg(t);
    ASSERT_NE(img, nullptr);
    // After reopening, the source no longer names a local file.
    EXPECT_FALSE(img->getAttribute(u"src").startsWith(QStringLiteral("file:")));
    EXPECT_EQ(img->getAttribute(u"DefaultWidth"), QStringLiteral("40"));
    // The provider resolves the stored source and returns the same bytes as the original file.
    const auto stored = t.life->Provider()->fetch(QUrl(img->resolvedUrlAttribute(u"src")));
    ASSERT_TRUE(stored.found);
    EXPECT_EQ(stored.data, bytes);
}

// ---------------------------------------------------------------------------
// Lists pane

namespace {

// Covers the list commands of com_le to see what the pane asks for.
struct CommandRecorder {
    // Registers its own handlers for the three list commands in com_le's command table; each call
    // is recorded as "name:values" and reports success, so the tests see what the pane asks for
    // without the document changing.
    explicit CommandRecorder(ObjectsFixture &t) : group(t.f->com_le->commands())
    {
        for (const char *name : {"InsertList", "ChangeListLevel", "RestartNumbering"}) {
            const QString n = QString::fromLatin1(name);
            group.add(n, {.exec = [this, n](const QVariant &v) {
                              calls << (n + u':' + valueText(v));
                              return true;
                          }});
        }
    }
    // Joins the elements of a list value with commas, so {false, 0, ""} gives "false,0,"; a value
    // that is not a list gives an empty string.
    static QString valueText(const QVariant &v)
    {
        QStringList parts;
        for (const QVariant &p : v.toList())
            parts << p.toString();
        return parts.join(u',');
    }
    engine::CommandTable::Registrations group;
    QStringList calls;
};

// The single character that a Thaana-numbered item's bval must start with.
const QString Thaana0780 = QString(QChar(0x0780));

} // namespace

TEST(ListsPane, GridCellsNameAndInsertTheirListTypeInBothDirections)
{
    struct Cell {
        int row, column;
        const char *label;
        QString call;
        QString shown;
    };
    // For each direction, the cells to check with their hover label, the recorded InsertList call
    // and, where not empty, the shown text; each call reads the ordered flag, the list type and
    // then the numbering's start symbol, which is empty for bullets.
    const std::vector<std::pair<bool, std::vector<Cell>>> directions = {
        {false,
         {{1, 0, "Black Disc", QStringLiteral("InsertList:false,0,"), QStringLiteral(u"\u25CF")},
          {2, 0, "White Disc", QStringLiteral("InsertList:false,1,"), QStringLiteral(u"\u25CB")},
          {3, 0, "Black Diamond", QStringLiteral("InsertList:false,2,"), QStringLiteral(u"\u2666")},
          {4, 0, "White Diamond", QStringLiteral("InsertList:false,3,"), QStringLiteral(u"\u25CA")},
          {1, 1, "Numbers", QStringLiteral("InsertList:true,1,1"), QStringLiteral("1, 2, 3..")},
          {2, 1, "Lowercase English", QStringLiteral("InsertList:true,2,a"), QStringLiteral("a, b, c..")},
          {3, 1, "Roman Numeral", QStringLiteral("InsertList:true,7,i"), QStringLiteral("i, ii, iii..")},
          {4, 1, "Uppercase English", QStringLiteral("InsertList:true,3,A"), QStringLiteral("A, B, C..")},
          // The header row counts as the first.
          {0, 1, "Numbers", QStringLiteral("InsertList:true,1,1"), QString()}}},
        {true,
         {{1, 0, "Black Disc", QStringLiteral("InsertList:false,0,"), QStringLiteral(u"\u25CF")},
          {4, 0, "White Diamond", QStringLiteral("InsertList:false,3,"), QStringLiteral(u"\u25CA")},
          {1, 1, "Numbers", QStringLiteral("InsertList:true,1,1"), QStringLiteral("...,3,2,1")},
          {2, 1, "Thaana", QStringLiteral(u"InsertList:true,4,\u0780"), QStringLiteral(u"...\u0780")},
          {3, 1, "Arabic", QStringLiteral(u"InsertList:true,5,\u0623"), QStringLiteral(u"...\u0623")},
          {4, 1, "Arabic Numeral", QStringLiteral(u"InsertList:true,6,\u0661"), QStringLiteral(u"...\u0662")}}},
    };
    for (const auto &[rtl, cells] : directions) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        // The same flag is passed to the fixture and checked in the pane's IsRtl.
        ObjectsFixture t(QStringLiteral("<P dir=%1>text</P>").arg(rtl ? "rtl" : "ltr"), rtl);
        auto *pane = openPane<Tqwcomtool_list>(t, ComposePaneBar::Lists);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->IsRtl, rtl);
        EXPECT_EQ(pane->cplisttypes->rowHeight(1), 31);
        // Made after the pane opens, so only calls from the clicks below are recorded.
        CommandRecorder rec(t);
        for (const Cell &c : cells) {
            SCOPED_TRACE(c.label);
            // The header row's cell is checked only for its action, not for its text.
            if (!c.shown.isEmpty()) {
                EXPECT_EQ(pane->cplisttypes->item(c.row, c.column)->text(), c.shown);
            }
            // Hovering names the list type in lblisttype, and clicking records exactly one call.
            pane->HoverCell(c.row, c.column);
            EXPECT_EQ(pane->lblisttype->text(), QString::fromLatin1(c.label));
            rec.calls.clear();
            pane->ClickCell(c.row, c.column);
            EXPECT_EQ(rec.calls, QStringList{c.call});
        }
        // A real click on a cell goes the same way.
        rec.calls.clear();
        QTableWidget *grid = pane->cplisttypes;
        // The grid is resized so that the cell has an on-screen rect for a real mouse click; cell
        // (2, 0) is the white disc.
        grid->resize(160, 140);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 0)).center());
        EXPECT_EQ(rec.calls, QStringList{QStringLiteral("InsertList:false,1,")});
    }
}

TEST(ListsPane, ThaanaNumberingFromTheGridMakesARealList)
{
    // Clicking cell (2, 1) in a right-to-left document makes the caret's paragraph an item of a
    // Thaana-numbered list (ltype 4) inside a listcover div.
    ObjectsFixture t(QStringLiteral("<P dir=rtl>") + Thaana + QStringLiteral("</P>"), true);
    auto *pane = openPane<Tqwcomtool_list>(t, ComposePaneBar::Lists);
    ASSERT_NE(pane, nullptr);
    t.caret(Thaana, true);
    pane->ClickCell(2, 1);
    Element *cover = t.doc()->getElementById(u"listcover");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getAttribute(u"ltype"), QStringLiteral("4"));
    EXPECT_EQ(cover->getAttribute(u"dir"), QStringLiteral("rtl"));
    Element *item = cover->getElementsByTagName(u"p").value(0);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->getAttribute(u"bval").startsWith(Thaana0780));
    // The caret, now in the new list, marks its cell.
    EXPECT_EQ(t.f->Selection().SelectedList(), cover);
    // HoverCol and HoverRow name the marked cell, column 1 and row 2, as clicked.
    EXPECT_EQ(pane->HoverCol, 1);
    EXPECT_EQ(pane->HoverRow, 2);
}

TEST(ListsPane, TheCaretsListMarksItsCellAndFillsStartAndSeparator)
{
    struct Row {
        const char *name;
        const char *attributes;
        bool paneRtl;
        int column, row;
    };
    // Numbered types map to column 1 by ltype (ltr 1, 2, 7, 3 to rows 1 to 4; rtl 4, 5, 6 to rows
    // 2 to 4), bullets to column 0 by their character; an ltype with no cell in the pane's
    // direction, or an unknown bullet, gives -1.
    const std::vector<Row> rows = {
        {"decimal", "dir=ltr olist=1 ltype=1", false, 1, 1},
        {"lower latin", "dir=ltr olist=1 ltype=2", false, 1, 2},
        {"roman", "dir=ltr olist=1 ltype=7", false, 1, 3},
        {"upper latin", "dir=ltr olist=1 ltype=3", false, 1, 4},
        {"thaana", "dir=rtl olist=1 ltype=4", true, 1, 2},
        {"arabic", "dir=rtl olist=1 ltype=5", true, 1, 3},
        {"arabic digits", "dir=rtl olist=1 ltype=6", true, 1, 4},
        {"thaana code in an ltr list", "dir=ltr olist=1 ltype=4", false, -1, -1},
        {"upper roman", "dir=ltr olist=1 ltype=8", false, -1, -1},
        {"black disc", "dir=ltr lbullet=\u25CF", false, 0, 1},
        {"white disc", "dir=rtl lbullet=\u25CB", true, 0, 2},
        {"black diamond", "dir=ltr lbullet=\u2666", false, 0, 3},
        {"lozenge", "dir=ltr lbullet=\u25CA", false, 0, 4},
        {"unknown bullet", "dir=ltr lbullet=x", false, -1, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Every row uses lstart 5 and separator ")", so the start box and separator field are
        // checked the same way whatever the list type.
        ObjectsFixture t(QStringLiteral("<P dir=ltr>before</P><DIV id=listcover lvl=1 lstart=5 lseperator=\")\" %1>"
                                        "<P listitem=1 bval=\"5)\">item</P></DIV>")
                             .arg(QString::fromUtf8(r.attributes)),
                         r.paneRtl);
        auto *pane = openPane<Tqwcomtool_list>(t, ComposePaneBar::Lists);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->HoverCol, -1); // made outside a list
        t.caret(QStringLiteral("item"));
        EXPECT_EQ(pane->HoverCol, r.column);
        EXPECT_EQ(pane->HoverRow, r.row);
        EXPECT_EQ(pane->cpstartnum->value(), 5);
        EXPECT_EQ(pane->cpseperator->text(), QStringLiteral(")"));
    }
}

TEST(ListsPane, LevelButtonsAndApplyCallTheListCommands)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>text</P>"));
    auto *pane = openPane<Tqwcomtool_list>(t, ComposePaneBar::Lists);
    ASSERT_NE(pane, nullptr);
    // The separator field starts at ".".
    EXPECT_EQ(pane->cpseperator->text(), QStringLiteral("."));
    // Recording starts after the pane opens, so only the button calls are collected.
    CommandRecorder rec(t);
    pane->cpindentbtn->click();
    pane->cpoutdentbtn->click();
    pane->cpstartnum->setValue(12);
    pane->cpseperator->setText(QStringLiteral("-"));
    pane->cpapplyliststartbtn->click();
    // Indent calls ChangeListLevel with false then true, outdent with true then true, and Apply
    // restarts the numbering with the start box value and the separator text.
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("ChangeListLevel:false,true"), QStringLiteral("ChangeListLevel:true,true"),
                                      QStringLiteral("RestartNumbering:12,-")}));
    // The start box takes whole numbers only.
    pane->cpstartnum->clear();
    // The start box drops the letter and the point, so "4x.5" becomes 45.
    QTest::keyClicks(pane->cpstartnum, QStringLiteral("4x.5"));
    EXPECT_EQ(pane->cpstartnum->text(), QStringLiteral("45"));
}

TEST(ListsPane, IncreaseAndDecreaseNestAndUnnestTheItemAtTheCaret)
{
    // Two items in one numbered list.
    ObjectsFixture t(QStringLiteral("<DIV id=listcover dir=ltr lvl=1 olist=1 ltype=1 lstart=1 lseperator=\".\">"
                                    "<P listitem=1 bval=\"1.\">one</P><P listitem=1 bval=\"2.\">two</P></DIV>"));
    auto *pane = openPane<Tqwcomtool_list>(t, ComposePaneBar::Lists);
    ASSERT_NE(pane, nullptr);
    t.caret(QStringLiteral("two"), true); // at the end: the button nests all the same
    pane->cpindentbtn->click();
    EXPECT_EQ(t.doc()->getElementsByTagName(u"div").size(), 3); // root, list, nested list
    t.caret(QStringLiteral("two"), true);
    // Outdent takes the item back out, leaving two divs again.
    pane->cpoutdentbtn->click();
    EXPECT_EQ(t.doc()->getElementsByTagName(u"div").size(), 2);
}

// ---------------------------------------------------------------------------
// Headings pane

TEST(HeadingsPane, EachItemIsOneStepWithItsCaptionUndoneByOneUndo)
{
    // Each row names the starting HTML, the item clicked, the expected blocks as "TAG:text" (with
    // "#id" for an id) and the expected undo caption; an empty caption means no undo step is
    // added.
    struct Row {
        const char *name;
        QString html;
        int item;
        QStringList blocks;
        QString caption; // empty: no step
    };
    // Only the first paragraph, which holds the selection, changes; the second stays P:gamma in
    // every row.
    const QString p = QStringLiteral("<P dir=ltr>alpha beta</P><P dir=ltr>gamma</P>");
    const QStringList gammaP{QStringLiteral("P:gamma")};
    auto with = [&](const QString &first) { return QStringList{first} + gammaP; };
    // Items 1 to 7 give H1, H2, H3, H4, CITE, a paragraph with id bibliograph and a plain
    // paragraph; an existing heading or bibliography entry is converted, and Normal Text on a
    // plain paragraph adds no step at all.
    const std::vector<Row> rows = {
        {"title", p, 1, with(QStringLiteral("H1:alpha beta")), QStringLiteral("Make title")},
        {"chapter", p, 2, with(QStringLiteral("H2:alpha beta")), QStringLiteral("Make chapter")},
        {"sub heading 1", p, 3, with(QStringLiteral("H3:alpha beta")), QStringLiteral("Make sub heading 1")},
        {"sub heading 2", p, 4, with(QStringLiteral("H4:alpha beta")), QStringLiteral("Make sub heading 2")},
        {"citation", p, 5, with(QStringLiteral("CITE:alpha beta")), QStringLiteral("Make citation")},
        {"bibliography", p, 6, with(QStringLiteral("P#bibliograph:alpha beta")), QStringLiteral("Bibliograph entry")},
        {"chapter to title", QStringLiteral("<H2>alpha beta</H2><P dir=ltr>gamma</P>"), 1,
         with(QStringLiteral("H1:alpha beta")), QStringLiteral("Make title")},
        {"bibliography to citation", QStringLiteral("<P id=bibliograph>alpha beta</P><P dir=ltr>gamma</P>"), 5,
         with(QStringLiteral("CITE:alpha beta")), QStringLiteral("Make citation")},
        {"chapter to normal text", QStringLiteral("<H2>alpha beta</H2><P dir=ltr>gamma</P>"), 7,
         with(QStringLiteral("P:alpha beta")), QStringLiteral("Remove heading")},
        {"normal text on normal text", p, 7, with(QStringLiteral("P:alpha beta")), {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ObjectsFixture t(r.html);
        auto *pane = openPane<Tqwcomtool_headings>(t, ComposePaneBar::Headings);
        ASSERT_NE(pane, nullptr);
        t.select(QStringLiteral("alpha"));
        const QString before = t.root()->innerHTML();
        // The undo history is copied so the rows with no step can compare it unchanged.
        const QStringList steps = t.ed->UndoHistory();
        pane->headingslistClick(r.item);
        EXPECT_EQ(t.blocks(), r.blocks);
        if (r.caption.isEmpty()) {
            EXPECT_EQ(t.ed->UndoHistory(), steps);
            continue;
        }
        EXPECT_EQ(t.ed->UndoHistory(), steps + QStringList{r.caption});
        EXPECT_EQ(t.selected(), QStringLiteral("alpha")); // the selection stays on the text
        // One Ctrl+Z undoes the whole change.
        t.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(t.root()->innerHTML(), before);
    }
}

TEST(HeadingsPane, TableOfContentsLeavesTheHeadingAtTheCaretAndIsMarkedInside)
{
    ObjectsFixture t(QStringLiteral("<H2>chapter one</H2><P dir=ltr>text</P>"));
    auto *pane = openPane<Tqwcomtool_headings>(t, ComposePaneBar::Headings);
    ASSERT_NE(pane, nullptr);
    t.caret(QStringLiteral("text"), true);
    const QString before = t.root()->innerHTML();
    // Contents is the item number of Table of Contents.
    pane->headingslistClick(Tqwcomtool_headings::Contents);
    // The contents are one undo step under this caption and appear as a div with a toc attribute,
    // while the heading at the top stays the first block.
    EXPECT_EQ(t.ed->UndoHistory().value(t.ed->UndoHistory().size() - 1), QStringLiteral("Make Table of Contents"));
    Element *toc = nullptr;
    for (Element *d : t.doc()->getElementsByTagName(u"div"))
        if (d->hasAttribute(u"toc"))
            toc = d;
    ASSERT_NE(toc, nullptr);
    EXPECT_EQ(t.blocks().first(), QStringLiteral("H2:chapter one"));
    t.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(t.root()->innerHTML(), before);

    // With the caret in a heading, the contents go in and the heading stays.
    t.caret(QStringLiteral("chapter"), true);
    pane->headingslistClick(Tqwcomtool_headings::Contents);
    EXPECT_EQ(t.doc()->getElementsByTagName(u"h2").size(), 1);
}

TEST(HeadingsPane, TheMarkedItemFollowsTheBlockAtTheCaretWithoutActing)
{
    struct Row {
        const char *name;
        const char *html; // the caret goes before "here"
        int item;
    };
    // Each block type maps to its item: a list item counts as Normal Text, the contents div as
    // item 0, and bold text inside a heading still marks the heading.
    const std::vector<Row> rows = {
        {"title", "<H1>here</H1>", 1},
        {"chapter", "<H2>here</H2>", 2},
        {"chapter, in bold", "<H2>a <B>here</B></H2>", 2},
        {"sub heading 1", "<H3>here</H3>", 3},
        {"sub heading 2", "<H4>here</H4>", 4},
        {"citation", "<CITE>here</CITE>", 5},
        {"bibliography", "<P id=bibliograph>here</P>", 6},
        {"normal text", "<P dir=ltr>here</P>", 7},
        {"list item", "<DIV id=listcover dir=ltr lvl=1 lbullet=x><P listitem=1 bval=x>here</P></DIV>", 7},
        {"contents", "<DIV id=listcover toc=true dir=ltr><P dir=ltr>here</P></DIV>", 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ObjectsFixture t(QStringLiteral("<P dir=ltr>start</P>") + QString::fromUtf8(r.html));
        auto *pane = openPane<Tqwcomtool_headings>(t, ComposePaneBar::Headings);
        ASSERT_NE(pane, nullptr);
        t.caret(QStringLiteral("start"));
        // After UpdateCommandStates the pane marks the block at the caret; a plain paragraph marks
        // item 7.
        t.ed->UpdateCommandStates();
        EXPECT_EQ(pane->headingslist->currentRow(), 7);
        const QString before = t.root()->innerHTML();
        const QStringList steps = t.ed->UndoHistory();
        t.caret(QStringLiteral("here"), true);
        t.ed->UpdateCommandStates();
        EXPECT_EQ(pane->headingslist->currentRow(), r.item);
        // Moving the marked item on its own changes neither the document nor the undo history.
        EXPECT_EQ(t.root()->innerHTML(), before);
        EXPECT_EQ(t.ed->UndoHistory(), steps);
    }
}

TEST(HeadingsPane, ListsThePartsItemsAndAClickActs)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>words</P>"));
    auto *pane = openPane<Tqwcomtool_headings>(t, ComposePaneBar::Headings);
    ASSERT_NE(pane, nullptr);
    QStringList items;
    for (int i = 0; i < pane->headingslist->count(); ++i)
        items << pane->headingslist->item(i)->text();
    // Table of Contents is item 0 and Normal Text item 7, matching the numbers passed to
    // headingslistClick.
    EXPECT_EQ(items, (QStringList{"Table of Contents", "Document Title", "Chapter Heading", "Sub Heading 1",
                                  "Sub Heading 2", "Citation", "Bibliography", "Normal Text"}));
    t.select(QStringLiteral("words"));
    pane->headingslist->resize(200, 200);
    QListWidget *list = pane->headingslist;
    // A real mouse click on item 2 makes the selected paragraph a chapter heading.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(t.blocks(), QStringList{QStringLiteral("H2:words")});
    // Moving the current item with the keys is no click.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(t.blocks(), QStringList{QStringLiteral("H2:words")});
}

// ---------------------------------------------------------------------------
// Symbols pane

namespace {

// Creates a library as an SQLite database with a syms table of names and symbols; each row goes in
// through a bound statement, so names and symbols are stored exactly as given.
void writeLibrary(const QString &path, const QList<std::pair<QString, QString>> &rows)
{
    SqliteDatabase db(path, SqliteDatabase::ReadWriteCreate);
    db.exec(QStringLiteral("CREATE TABLE syms (symname TEXT, sym TEXT);"));
    for (const auto &[name, sym] : rows) {
        SqliteStatement q(db, QStringLiteral("INSERT INTO syms VALUES (?, ?);"));
        q.bind(1, name).bind(2, sym).exec();
    }
}

// The items' texts in list order.
QStringList symbolsOf(Tsymbolfrm *frame)
{
    QStringList out;
    for (int i = 0; i < frame->symbols->count(); ++i)
        out << frame->symbols->item(i)->text();
    return out;
}

} // namespace

TEST(SymbolsPane, LibrariesBecomeItemsAndASymbolClickTypesItAsText)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>x</P>"));
    // The Symbols item exists on the bar but is not shown.
    EXPECT_TRUE(t.f->compal->HasFactory(ComposePaneBar::Symbols));
    EXPECT_FALSE(t.f->compal->IsItemVisible(ComposePaneBar::Symbols));

    const QString folder = t.dir.path() + QStringLiteral("/Symbollibs/");
    QDir().mkpath(folder + QStringLiteral("x.trvsl")); // a folder, skipped
    writeLibrary(folder + QStringLiteral("Greek.trvsl"),
                 {{QStringLiteral("Beta"), QStringLiteral("&beta;")}, {QStringLiteral("Alpha"), QStringLiteral(u"\u03B1")}});
    writeLibrary(folder + QStringLiteral("Arrows=2.trvsl"),
                 {{QStringLiteral("Right"), QStringLiteral("&#x2192;")},
                  {QStringLiteral("<b>bold</b> name"), QStringLiteral("<img src=x onerror=alert(1)>")},
                  {QStringLiteral("Amp"), QStringLiteral("a & b")}});
    // A file without the .trvsl ending, which is left out too.
    PictureFiles::write(folder + QStringLiteral("notes.txt"), "no library");

    // Each library found is one line of file name, '=', and full path; Arrows comes before Greek
    // although Greek was written first, and the directory and the .txt file are not listed.
    EXPECT_EQ(FindSymbolLibraries(folder),
              (QStringList{QStringLiteral("Arrows=2.trvsl=") + folder + QStringLiteral("Arrows=2.trvsl"),
                           QStringLiteral("Greek.trvsl=") + folder + QStringLiteral("Greek.trvsl")}));

    Tqwcomtool_symbols pane(t.f, nullptr);
    // Each library becomes one item of symfrm_ts, named by its file name.
    pane.BuildSymbolLibraryBar(folder);
    ASSERT_EQ(pane.symfrm_ts->count(), 2);
    EXPECT_EQ(pane.symfrm_ts->itemText(0), QStringLiteral("Arrows=2.trvsl"));
    EXPECT_EQ(pane.symfrm_ts->itemText(1), QStringLiteral("Greek.trvsl"));
    pane.BuildSymbolLibraryBar(folder); // only once
    EXPECT_EQ(pane.symfrm_ts->count(), 2);
    EXPECT_EQ(pane.SymbolFrame(1), nullptr); // made when opened
    pane.symfrm_ts->setCurrentIndex(1);
    Tsymbolfrm *greek = pane.SymbolFrame(1);
    ASSERT_NE(greek, nullptr);
    // Symbols come in symname order (Alpha before Beta), and the &beta; reference is read into its
    // character.
    EXPECT_EQ(symbolsOf(greek), (QStringList{QStringLiteral(u"\u03B1"), QStringLiteral(u"\u03B2")}));
    // Arrows in symname order: "<b>bold</b> name" sorts before "Amp" because '<' comes before 'A'
    // in character order; the markup symbol stays plain text, "a & b" keeps its ampersand, and
    // &#x2192; is read into its character.
    Tsymbolfrm *arrows = pane.SymbolFrame(0);
    ASSERT_NE(arrows, nullptr);
    // symname order; markup stays text, references are read.
    EXPECT_EQ(symbolsOf(arrows), (QStringList{QStringLiteral("<img src=x onerror=alert(1)>"), QStringLiteral("a & b"),
                                              QStringLiteral(u"\u2192")}));
    // The tooltip holds the symbol's name, written so that reading it as HTML gives back the
    // literal name rather than bold text.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(arrows->symbols->item(0)->toolTip()).toPlainText(),
              QStringLiteral("<b>bold</b> name"));
    // No message while every library has opened.
    EXPECT_EQ(pane.LastMessage(), nullptr);

    t.caret(QStringLiteral("x"), true);
    // Undo count before the two symbols are typed.
    const int steps = int(t.ed->UndoHistory().size());
    // Sized so the item has an on-screen rect for a real click.
    greek->symbols->resize(200, 200);
    QTest::mouseClick(greek->symbols->viewport(), Qt::LeftButton, {},
                      greek->symbols->visualItemRect(greek->symbols->item(1)).center());
    // Clicking item 1 of the Greek frame types its symbol as text at the caret.
    EXPECT_EQ(t.text(), QStringLiteral(u"x \u03B2"));
    arrows->SymbolClicked(arrows->symbols->item(0));
    // A symbol that looks like markup is typed as characters, so no img element appears.
    EXPECT_EQ(t.text(), QStringLiteral(u"x \u03B2 <img src=x onerror=alert(1)>"));
    EXPECT_EQ(t.doc()->getElementsByTagName(u"img").size(), 0);
    // Each symbol typed is its own undo step.
    EXPECT_EQ(int(t.ed->UndoHistory().size()), steps + 2);

    // Beside the symbols and right clicks: nothing.
    const QString text = t.text();
    QTest::mouseClick(greek->symbols->viewport(), Qt::LeftButton, {}, QPoint(100, 190));
    QTest::mouseClick(greek->symbols->viewport(), Qt::RightButton, {},
                      greek->symbols->visualItemRect(greek->symbols->item(0)).center());
    EXPECT_EQ(t.text(), text);
}

TEST(SymbolsPane, GoneAndUnreadableLibrariesSaySoAndShowNothing)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>x</P>"));
    const QString folder = t.dir.path() + QStringLiteral("/libs/");
    QDir().mkpath(folder);
    {
        // An empty folder gives no items.
        Tqwcomtool_symbols empty(t.f, nullptr);
        empty.BuildSymbolLibraryBar(folder);
        EXPECT_EQ(empty.symfrm_ts->count(), 0);
    }
    writeLibrary(folder + QStringLiteral("a.trvsl"), {{QStringLiteral("A"), QStringLiteral("a")}});
    writeLibrary(folder + QStringLiteral("b.trvsl"), {{QStringLiteral("B"), QStringLiteral("b")}});
    // A file with the library ending that is not a database is still listed, so the listing goes
    // by the name alone.
    PictureFiles::write(folder + QStringLiteral("c.trvsl"), "not a database at all, just text");
    Tqwcomtool_symbols pane(t.f, nullptr);
    pane.BuildSymbolLibraryBar(folder);
    ASSERT_EQ(pane.symfrm_ts->count(), 3);
    // b.trvsl is removed after listing, so opening its item finds no file.
    QFile::remove(folder + QStringLiteral("b.trvsl"));
    pane.symfrm_ts->setCurrentIndex(1);
    ASSERT_NE(pane.LastMessage(), nullptr);
    // The pane's last message says the library could not be opened, and the frame stays empty.
    EXPECT_EQ(pane.LastMessage()->text(), QStringLiteral("Cannot open the symbol library. Does the file exists?"));
    EXPECT_EQ(pane.SymbolFrame(1)->symbols->count(), 0);
    pane.symfrm_ts->setCurrentIndex(2);
    ASSERT_NE(pane.LastMessage(), nullptr);
    // Opening the text file fails inside SQLite; the message begins with "SQLite Error" and the
    // frame is empty.
    EXPECT_TRUE(pane.LastMessage()->text().startsWith(QStringLiteral("SQLite Error"))) << pane.LastMessage()->text().toStdString();
    EXPECT_EQ(pane.SymbolFrame(2)->symbols->count(), 0);
}

TEST(SymbolsPane, ShippedLibrariesAreReadable)
{
    // Libraries in the share folder, each line of file name, '=', and path.
    const QStringList libs = FindSymbolLibraries(shareDir() + QStringLiteral("Symbollibs/"));
    ASSERT_GE(libs.size(), 4);
    for (const QString &line : libs) {
        SCOPED_TRACE(line.toStdString());
        const QList<SymbolEntry> symbols = ReadSymbolLibrary(line.section(u'=', 1));
        // Each of these libraries holds at least ten symbols.
        EXPECT_GE(symbols.size(), 10);
        for (const SymbolEntry &s : symbols) {
            EXPECT_FALSE(s.symbol.isEmpty());
            // No symbol keeps an '&' after reading, so no character reference is left unread.
            EXPECT_FALSE(s.symbol.contains(u'&')) << s.name.toStdString();
        }
    }
}
