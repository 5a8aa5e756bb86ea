/*
 * Shows the file of the picture selected in the compose editor and lets the writer replace it
 * (Assign), size it back (Reset) or delete it. Every editor selection change runs
 * RefreshPicturePane, which asks Picture() for the element and enables the five controls only for
 * an img. Browse only fills the path box. Assign reads that box, checks the file, decodes it,
 * registers it and rewrites the img's source and size attributes inside one undo step. Reset turns
 * the stored or natural size into CSS pixels, and Delete hands the removal to ComposeObjects.
 */
#include "writing/panes/Tqwcomtool_picture.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"
#include "services/LocalPictureRegistry.h"
#include "writing/compose/ComposeObjects.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace mirevo {

namespace {

// False for null as well as for any non-img element, so callers can pass Picture() straight in.
bool isImg(const engine::Element *e) { return e && e->hasTagName(QLatin1StringView("img")); }

QSize readableSize(QImageReader &reader)
{
    // Only these four detected formats count; any other format the reader knows gives an invalid
    // size, just like an unreadable file.
    static const QList<QByteArray> formats = {"png", "jpeg", "bmp", "gif"};
    // Orientation metadata is not applied, so width and height are the ones stored in the file.
    reader.setAutoTransform(false);
    if (!formats.contains(reader.format()))
        return {};
    // The header gives the size; the picture must also decode, so that a
    // truncated file is never assigned.
    const QSize size = reader.size();
    // An empty size also rejects 0x0 headers; read() decodes the whole image, and a null result
    // means the decoding failed.
    if (!size.isValid() || size.isEmpty() || reader.read().isNull())
        return {};
    return size;
}

// A picture's address as the writer reads it: a local file by its path.
QString shownSource(const QString &src)
{
    if (src.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(src).toLocalFile();
    return src;
}

} // namespace

// Entries are separated by ";;", and the first entry is the one the dialog starts with.
const QString Tqwcomtool_picture::PictureFilter = QStringLiteral(
    "All picture files (*.png *.jpg *.jpeg *.bmp *.gif);;Portable Network Graphics (*.png);;"
    "JPEG Image File (*.jpg *.jpeg);;Bitmaps (*.bmp);;GIF Format (*.gif);;All Files (*)");

QSize PictureFileSize(const QString &path)
{
    QImageReader reader(path);
    return readableSize(reader);
}

Tqwcomtool_picture::Tqwcomtool_picture(TQWDocFrm *docFrame, QWidget *parent) : ComposePane(docFrame, parent)
{
    setObjectName(QStringLiteral("qwcomtool_picture"));
    auto *col = new QVBoxLayout(this);
    auto *file = new QHBoxLayout;
    cppicfilename = new QLineEdit(this);
    cppicfilename->setObjectName(QStringLiteral("cppicfilename"));
    cppicbrowse = new QToolButton(this);
    cppicbrowse->setObjectName(QStringLiteral("cppicbrowse"));
    cppicbrowse->setText(QStringLiteral("..."));
    cppicbrowse->setToolTip(tr("Browse"));
    file->addWidget(cppicfilename, 1);
    file->addWidget(cppicbrowse);
    col->addLayout(file);
    // Two rows, so that the pane fits the side panel's width.
    auto *buttons = new QGridLayout;
    cppicassignbtn = new QPushButton(tr("Assign"), this);
    cppicassignbtn->setObjectName(QStringLiteral("cppicassignbtn"));
    cppicresetbtn = new QPushButton(tr("Reset"), this);
    cppicresetbtn->setObjectName(QStringLiteral("cppicresetbtn"));
    cppicdeletebtn = new QPushButton(tr("Delete"), this);
    cppicdeletebtn->setObjectName(QStringLiteral("cppicdeletebtn"));
    for (QPushButton *b : {cppicassignbtn, cppicresetbtn, cppicdeletebtn})
        b->setAutoDefault(false);
    buttons->addWidget(cppicassignbtn, 0, 0);
    buttons->addWidget(cppicresetbtn, 0, 1);
    buttons->addWidget(cppicdeletebtn, 1, 0);
    col->addLayout(buttons);
    col->addStretch(1);

    // The default browser is a modal open-file dialog; an empty result means it was cancelled.
    BrowseForPicture = [](QWidget *owner, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(owner, tr("Picture"), folder, filter);
    };
    connect(cppicbrowse, &QToolButton::clicked, this, &Tqwcomtool_picture::BrowseClick);
    connect(cppicassignbtn, &QPushButton::clicked, this, &Tqwcomtool_picture::cppicassignbtnClick);
    connect(cppicresetbtn, &QPushButton::clicked, this, &Tqwcomtool_picture::cppicresetbtnClick);
    connect(cppicdeletebtn, &QPushButton::clicked, this, &Tqwcomtool_picture::cppicdeletebtnClick);
    // A click into text leaves the frame's picture as it was; the pane
    // follows what the editor has selected.
    if (docFrame)
        connect(docFrame->com_le, &engine::HtmlView::selectionChanged, this, &Tqwcomtool_picture::RefreshPicturePane);
    // Runs once at build time, so a pane with no frame starts disabled and shows "Not a picture".
    RefreshPicturePane();
}

// The frame's remembered picture counts only while the editor's own selection is a control
// selection that holds it; after a click into text the frame still names the picture, but this
// returns null.
engine::Element *Tqwcomtool_picture::Picture() const
{
    if (!DocFrame)
        return nullptr;
    engine::Element *picture = DocFrame->Selection().SelectedPicture();
    engine::Selection *sel = DocFrame->com_le->selection();
    if (!picture || !sel || sel->kind() != engine::Selection::Control || !sel->controls().contains(picture))
        return nullptr;
    return picture;
}

void Tqwcomtool_picture::RefreshSelection(int code)
{
    // Every other selection code is ignored here; editor selection changes reach the pane through
    // the signal connected in the constructor.
    if (code == TQWDocFrm::PictureSelected)
        RefreshPicturePane();
}

void Tqwcomtool_picture::RefreshPicturePane()
{
    engine::Element *picture = Picture();
    const bool on = isImg(picture);
    if (on) {
        const QString src = picture->getAttribute(u"src");
        // Matched as a lowercase substring anywhere in the source, so "img/Placeholder.JPG" also
        // shows as the place holder.
        cppicfilename->setText(src.toLower().contains(QLatin1String("placeholder.jpg")) ? tr("Place holder")
                                                                                         : shownSource(src));
    } else {
        cppicfilename->setText(tr("Not a picture"));
    }
    // All five controls follow the same flag, so nothing can be typed or pressed while no img is
    // selected.
    for (QWidget *w : std::initializer_list<QWidget *>{cppicfilename, cppicbrowse, cppicassignbtn, cppicresetbtn,
                                                      cppicdeletebtn})
        w->setEnabled(on);
    // Reset on every refresh, so each browse starts in the pictures folder rather than where the
    // last one ended.
    BrowseFolder = PicturesFolder;
}

void Tqwcomtool_picture::BrowseClick()
{
    if (!BrowseForPicture)
        return;
    const QString chosen = BrowseForPicture(this, BrowseFolder, PictureFilter);
    if (!chosen.isEmpty())
        cppicfilename->setText(QDir::toNativeSeparators(chosen));
}

void Tqwcomtool_picture::cppicassignbtnClick()
{
    if (!DocFrame)
        return;
    // The box may hold a typed path, a pasted file: URL or one of the pane's own labels; a label
    // fails the isFile test below.
    QString path = cppicfilename->text().trimmed();
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    const QFileInfo file(path);
    // Directories and missing files are both rejected here, before the selection is even looked
    // at.
    if (path.isEmpty() || !file.isFile()) {
        DocFrame->ShowDocMessage(tr("That file was not found"));
        return;
    }
    // The checks run in order (file, selection, decoding), and each failure shows one message and
    // leaves the document unchanged.
    engine::Element *picture = Picture();
    ComposeEditor *ed = DocFrame->Part<ComposeEditor>();
    if (!isImg(picture) || !ed) {
        DocFrame->ShowDocMessage(tr("Please clickt and select the picture first"));
        return;
    }
    // The size is taken only after a full decode, so a truncated file gives an invalid size and
    // stops the assignment.
    const QSize size = PictureFileSize(file.absoluteFilePath());
    if (!size.isValid()) {
        DocFrame->ShowDocMessage(tr("Corrupt picture file"));
        return;
    }
    const QString absolute = file.absoluteFilePath();
    // The file is registered before the source is changed.
    RegisterLocalPicture(absolute);
    {
        // The bracket and the unit live only inside this block, so the five attributes and the
        // style change form one "Change Picture" step that is closed before the refresh below.
        ComposeEditor::UndoBracket step(*ed, QStringLiteral("Change Picture"));
        ComposeEditor::EditUnit unit(*ed);
        picture->setAttribute(QStringLiteral("src"), QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded));
        // DefaultWidth and DefaultHeight keep the file's own size; Reset reads them back.
        picture->setAttribute(QStringLiteral("DefaultWidth"), QString::number(size.width()));
        picture->setAttribute(QStringLiteral("DefaultHeight"), QString::number(size.height()));
        picture->setAttribute(QStringLiteral("width"), QString::number(size.width()));
        picture->setAttribute(QStringLiteral("height"), QString::number(size.height()));
        // A size set on the old picture's style would cover the new one's.
        picture->style()->removeProperty(u"width");
        picture->style()->removeProperty(u"height");
        // Drops the attribute when removing the two properties leaves it blank, so no empty style
        // is kept.
        if (picture->getAttribute(u"style").trimmed().isEmpty())
            picture->removeAttribute(u"style");
    }
    RefreshPicturePane();
}

void Tqwcomtool_picture::cppicresetbtnClick()
{
    engine::Element *picture = Picture();
    ComposeEditor *ed = DocFrame ? DocFrame->Part<ComposeEditor>() : nullptr;
    if (!isImg(picture) || !ed)
        return;
    bool wOk = false, hOk = false;
    // Both values come from Assign; a missing, non-numeric, zero or negative value falls back to
    // the natural size below.
    int w = picture->getAttribute(u"DefaultWidth").trimmed().toInt(&wOk);
    int h = picture->getAttribute(u"DefaultHeight").trimmed().toInt(&hOk);
    if (!wOk || !hOk || w <= 0 || h <= 0) {
        // A pasted or imported picture: the natural size of what the view shows.
        QSize natural;
        // The bytes are fetched through the view's own resource provider, and only the header size
        // is read, without decoding.
        if (auto provider = DocFrame->com_le->resourceProvider()) {
            const QString url = picture->resolvedUrlAttribute(u"src");
            const engine::ResourceProvider::Resource r = provider->fetch(QUrl(url));
            if (r.found) {
                QBuffer buffer;
                buffer.setData(r.data);
                QImageReader reader(&buffer);
                natural = reader.size();
            }
        }
        // No provider, a resource that was not found and an unreadable header all end here with no
        // change.
        if (!natural.isValid() || natural.isEmpty()) {
            DocFrame->ShowDocMessage(tr("Corrupt picture file"));
            return;
        }
        w = natural.width();
        h = natural.height();
    }
    // The size is set as CSS pixels, e.g. DefaultWidth 640 gives "width: 640px", inside its own
    // "Reset Picture" undo step.
    ComposeEditor::UndoBracket step(*ed, QStringLiteral("Reset Picture"));
    ComposeEditor::EditUnit unit(*ed);
    picture->style()->setProperty(u"width", QString::number(w) + QStringLiteral("px"));
    picture->style()->setProperty(u"height", QString::number(h) + QStringLiteral("px"));
}

void Tqwcomtool_picture::cppicdeletebtnClick()
{
    // A non-null Picture() also means DocFrame is set, which the next line relies on.
    if (!Picture())
        return;
    if (ComposeObjects *objects = DocFrame->Part<ComposeObjects>())
        objects->DeleteSelectedElement();
    // Re-reads the selection so the pane shows the state after the deletion.
    RefreshPicturePane();
}

} // namespace mirevo
