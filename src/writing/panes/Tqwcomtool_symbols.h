#pragma once
#include "docframe/ComposePane.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include <optional>

class QToolBox;

namespace mirevo {

class Tsymbolfrm;

// The Symbols pane: one item per symbol library of the shared data folder,
// each showing its library's symbols when first opened.
class Tqwcomtool_symbols : public ComposePane {
    Q_OBJECT
public:
    Tqwcomtool_symbols(TQWDocFrm *docFrame, QWidget *parent);

    // Lists the libraries of `folder` (default: the shared data folder's
    // Symbollibs/) and adds their items, only the first time.
    void BuildSymbolLibraryBar(const QString &folder = {});
    void FindSymbolLibraries(const QString &folder);
    // The item's frame, made and filled when the item is first opened.
    Tsymbolfrm *CreateSymbolLibraryFrame(int item);
    Tsymbolfrm *SymbolFrame(int item) const;

    QToolBox *symfrm_ts = nullptr;
    // "name=path" per library; unset until the bar is built.
    std::optional<QStringList> SymbolLibraries;
    QMessageBox *LastMessage() const { return m_lastMessage; }

private:
    void showError(const QString &text);
    QPointer<QMessageBox> m_lastMessage;
};

} // namespace mirevo
