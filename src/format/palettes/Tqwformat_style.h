#pragma once
// The Styles palette, shown while the Style Page button is down: loads a
// style sheet into the style page (the document's own rules, the default
// page or a sheet file), saves the style page as a new sheet file and
// deletes the user's sheet files (StyleSheetFiles.h).
//
// The dialogs are reached through ChooseSaveFile, AskDetails and
// ConfirmDelete, which start as the real ones.
#include "format/palettes/FormatPalette.h"
#include "format/stylesheets/StyleSheetFiles.h"

#include <functional>

class QComboBox;
class QToolButton;

namespace mirevo {

class Tqwformat_style : public FormatPalette {
    Q_OBJECT
public:
    Tqwformat_style(FormatPaletteBar *bar, QWidget *parent);

    // The list's fixed entries, then the sheet files.
    enum Entry { EmptyEntry = 0, ExistingEntry = 1, DefaultEntry = 2, FirstFileEntry = 3 };

    QComboBox *fmtstylestylenames = nullptr;
    QToolButton *fmtstylesavestyle = nullptr, *fmtstyledelete = nullptr;

    StyleSheetLibrary Library = StyleSheetLibrary::ForProgram();
    // The file to save to, the dialog starting in startFolder; empty when
    // cancelled.
    std::function<QString(const QString &startFolder)> ChooseSaveFile;
    // Name, author and comments of a new sheet; false for Cancel.
    std::function<bool(QString &name, QString &author, QString &comments)> AskDetails;
    // Whether the user's sheet of that name may go.
    std::function<bool(const QString &name)> ConfirmDelete;

    // The fixed entries and the sheets of both folders, the empty entry
    // chosen; then the palettes' refill.
    void ReloadStyleSheetList();
    void fmtstylestylenamesChange();
    void fmtstylesavestyleClick();
    void fmtstyledeleteClick();

private:
    void message(const QString &text) const;
};

} // namespace mirevo
