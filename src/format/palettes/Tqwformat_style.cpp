/*
 * Runs the Style palette. Its list holds an empty entry, "Existing" and "Default", then the
 * library's names, and it has Save As and Delete buttons. Choosing an entry loads the document
 * frame's style page from the document, from the default URL or from a library file. Save As
 * writes the style page's root HTML to a .qwss file, with the dialog's name, author and comments
 * put into three header elements and the clicked sample's marking attributes removed, then
 * restores the page. The dialogs sit behind the function members ChooseSaveFile, AskDetails and
 * ConfirmDelete; Save As treats an unset one as cancel, and Delete treats an unset ConfirmDelete
 * as yes.
 */
#include "format/palettes/Tqwformat_style.h"

#include "docframe/TQWDocFrm.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/view/HtmlView.h"
#include "format/FormatCommands.h"
#include "format/palettes/FormatPaletteBar.h"
#include "format/palettes/PaletteControls.h"
#include "format/stylesheets/StylePageResources.h"
#include "format/stylesheets/Tqwfrm_newstylesheet.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace mirevo {

namespace {

// Ids of the style-page elements that take the name, author and comments, in the same order as
// details[] in fmtstylesavestyleClick.
const std::array<const char16_t *, 3> HeaderIds = {u"styletmpltname", u"styletmpltauthor", u"styletmpltcomments"};

} // namespace

Tqwformat_style::Tqwformat_style(FormatPaletteBar *bar, QWidget *parent) : FormatPalette(bar, parent)
{
    setObjectName(QStringLiteral("qwformat_style"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    fmtstylestylenames = new QComboBox(this);
    fmtstylestylenames->setObjectName(QStringLiteral("fmtstylestylenames"));
    grid->addWidget(Label(QStringLiteral("Style Sheet:"), fmtstylestylenames, this), 0, 0);
    grid->addWidget(fmtstylestylenames, 0, 1);
    fmtstylesavestyle = SpeedButton("fmtstylesavestyle", QStringLiteral("Save As"),
                                    QStringLiteral("<b>Save As</b><br><br>Saves the style page as a new style sheet"),
                                    this);
    fmtstyledelete = SpeedButton("fmtstyledelete", QStringLiteral("Delete"),
                                 QStringLiteral("<b>Delete</b><br><br>Deletes the chosen style sheet"), this);
    for (QToolButton *b : {fmtstylesavestyle, fmtstyledelete})
        b->setCheckable(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(fmtstylesavestyle);
    buttons->addWidget(fmtstyledelete);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    ChooseSaveFile = [this](const QString &startFolder) {
        QFileDialog dialog(this, QStringLiteral("Save Style Sheet"), startFolder);
        dialog.setObjectName(QStringLiteral("sSaveDialog1"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("qwss"));
        dialog.setNameFilter(QStringLiteral("Style Sheets (*.qwss)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // An accepted dialog with no selected file still gives an empty string, which the caller
        // treats as cancel.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                        : QString();
    };
    // On cancel it returns false and leaves the three strings unchanged.
    AskDetails = [this](QString &name, QString &author, QString &comments) {
        Tqwfrm_newstylesheet dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        name = dialog.sname->text();
        author = dialog.sauthor->text();
        comments = dialog.scomments->text();
        return true;
    };
    ConfirmDelete = [this](const QString &name) {
        return QMessageBox::question(this, QStringLiteral("Delete Style Sheet"),
                                     QStringLiteral("Delete the style sheet \"%1\"?").arg(name))
               == QMessageBox::Yes;
    };

    connect(fmtstylestylenames, &QComboBox::activated, this, &Tqwformat_style::fmtstylestylenamesChange);
    connect(fmtstylesavestyle, &QToolButton::clicked, this, &Tqwformat_style::fmtstylesavestyleClick);
    connect(fmtstyledelete, &QToolButton::clicked, this, &Tqwformat_style::fmtstyledeleteClick);
}

// Without a document frame the message is dropped.
void Tqwformat_style::message(const QString &text) const
{
    if (DocFrame)
        DocFrame->ShowDocMessage(text);
}

void Tqwformat_style::ReloadStyleSheetList()
{
    {
        // The guard lives only in this block, so it ends before UpdateFormatPalettes runs.
        FormatPaletteBar::TagRaised refilling(*Bar());
        fmtstylestylenames->clear();
        // The three fixed entries come before the library names; these are the positions that
        // EmptyEntry, ExistingEntry, DefaultEntry and FirstFileEntry are compared against.
        fmtstylestylenames->addItems({QString(), QStringLiteral("Existing"), QStringLiteral("Default")});
        fmtstylestylenames->addItems(Library.Names());
        fmtstylestylenames->setCurrentIndex(EmptyEntry);
    }
    UpdateFormatPalettes();
}

void Tqwformat_style::fmtstylestylenamesChange()
{
    if (Refilling() || !DocFrame)
        return;
    engine::HtmlView *page = DocFrame->style_le;
    const int entry = fmtstylestylenames->currentIndex();
    if (entry == ExistingEntry) {
        if (FormatCommands *fc = Commands())
            fc->LoadStylePageFromDocument();
    } else if (entry == DefaultEntry) {
        page->navigate(DefaultStylePageUrl());
    } else if (entry >= FirstFileEntry) {
        const QString name = fmtstylestylenames->currentText();
        const QString path = Library.PathOf(name);
        // A name with no path, or a path that is not a regular file, gives a message and leaves
        // the page alone.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            message(QStringLiteral("file not found"));
            return;
        }
        QString why;
        // ReadStyleSheet fills why when it returns no HTML.
        const std::optional<QString> html = ReadStyleSheet(path, name, &why);
        if (!html) {
            // The style page stays as it was.
            message(why);
            return;
        }
        // The file's HTML is loaded with an empty base URL.
        page->setHtml(*html, QUrl());
    }
}

void Tqwformat_style::fmtstylesavestyleClick()
{
    if (!DocFrame)
        return;
    // The user folder is created first so the dialog starts in a folder that exists.
    QDir().mkpath(Library.UserFolder());
    QString path = ChooseSaveFile ? ChooseSaveFile(Library.UserFolder()) : QString();
    if (path.isEmpty())
        return;
    // Any other suffix gets ".qwss" appended: "sheet.txt" becomes "sheet.txt.qwss", while
    // "Sheet.QWSS" is kept.
    if (QFileInfo(path).suffix().compare(u"qwss", Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".qwss");
    QString details[3];
    // Cancel writes no file.
    if (!AskDetails || !AskDetails(details[0], details[1], details[2]))
        return;

    engine::Document *doc = DocFrame->style_le->document();
    engine::Element *root = doc ? doc->documentElement() : nullptr;
    std::array<engine::Element *, 3> header{};
    for (size_t i = 0; i < header.size(); ++i)
        header[i] = doc ? doc->getElementById(QStringView(HeaderIds[i])) : nullptr;
    // completeBaseName drops only the last suffix: "my.sheet.qwss" gives "my.sheet".
    const QString name = QFileInfo(path).completeBaseName();
    // The root and all three header elements must exist; this check comes before anything on the
    // page is changed.
    if (!root || std::find(header.begin(), header.end(), nullptr) != header.end()) {
        message(QStringLiteral("The style sheet %1 was not saved: the style page has no name, author or comments field.")
                    .arg(name));
        return;
    }
    // The file gets the dialog's texts; the page on screen keeps its own.
    std::array<QString, 3> kept;
    // Each header's current HTML is kept for the restore after the write.
    for (size_t i = 0; i < header.size(); ++i) {
        kept[i] = header[i]->innerHTML();
        header[i]->setInnerText(details[i]);
    }
    // Nor does the file keep the clicked sample's outline.
    engine::Element *marked = Commands() ? Commands()->CurrentFormat().StylePageElement.get() : nullptr;
    const std::array<QString, 2> markNames = {QStringLiteral("style"), QStringLiteral("FP")};
    std::array<std::optional<QString>, 2> marks;
    for (size_t i = 0; i < marks.size(); ++i)
        if (const QString *v = marked ? marked->attributeValue(markNames[i]) : nullptr) {
            marks[i] = *v;
            marked->removeAttribute(markNames[i]);
        }

    QString why;
    // The file's text is the root's inner HTML as it stands now, with the dialog's texts in and
    // the marks out.
    const bool written = WriteStyleSheet(path, root->innerHTML(), &why);

    // Restoring runs whether or not the write succeeded: first the marks, then the header HTML.
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i])
            marked->setAttribute(markNames[i], *marks[i]);
    for (size_t i = 0; i < header.size(); ++i)
        header[i]->setInnerHTML(kept[i]);
    // A failed write leaves the list unchanged; only a successful one reloads it so the new file
    // appears.
    if (!written) {
        message(QStringLiteral("The style sheet %1 could not be saved: %2").arg(name, why));
        return;
    }
    ReloadStyleSheetList();
}

void Tqwformat_style::fmtstyledeleteClick()
{
    const QString name = fmtstylestylenames->currentText();
    // The empty entry has no text, so nothing happens.
    if (name.isEmpty())
        return;
    // Only file entries can have a user path; "Existing" and "Default" get none and end with "file
    // not found".
    const bool file = fmtstylestylenames->currentIndex() >= FirstFileEntry;
    const QString path = file ? Library.UserPathOf(name) : QString();
    if (path.isEmpty()) {
        // A name the library finds, but not among the user's files, is reported as a sheet that
        // comes with the program.
        if (file && !Library.PathOf(name).isEmpty())
            message(QStringLiteral("A style sheet that comes with the program can't be deleted: %1").arg(name));
        else
            message(QStringLiteral("file not found"));
        return;
    }
    if (ConfirmDelete && !ConfirmDelete(name))
        return;
    QFile f(path);
    // A failed remove reports QFile's reason and leaves the list as it was.
    if (!f.remove()) {
        message(QStringLiteral("The style sheet %1 could not be deleted: %2").arg(name, f.errorString()));
        return;
    }
    ReloadStyleSheetList();
}

} // namespace mirevo
