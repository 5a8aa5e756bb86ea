#pragma once
#include <QPointer>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace mirevo {

class TQWDocFrm;

// One symbol library shown as a list of its symbols; a click on a symbol
// types a blank and the symbol at the compose caret.
class Tsymbolfrm : public QWidget {
    Q_OBJECT
public:
    Tsymbolfrm(TQWDocFrm *docFrame, QWidget *parent);

    // Shows the symbols of the library file (see ReadSymbolLibrary); a
    // missing or unreadable file leaves the list empty and returns the
    // message to show.
    QString LoadLibrary(const QString &path);
    void SymbolClicked(QListWidgetItem *item);

    QPointer<TQWDocFrm> DocFrame;
    QListWidget *symbols = nullptr;
};

} // namespace mirevo
