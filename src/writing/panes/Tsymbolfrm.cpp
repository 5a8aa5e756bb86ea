/*
 * Shows the symbols of one library file as an unselectable list with an enlarged font. LoadLibrary
 * fills the list from ReadSymbolLibrary and returns an error text instead of throwing. A left
 * click on an item makes SymbolClicked insert a blank and the stored symbol at the compose caret
 * as one undo step, then hand focus back to the editor.
 */
#include "writing/panes/Tsymbolfrm.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/view/HtmlView.h"
#include "services/SqliteDb.h"
#include "writing/panes/SymbolLibrary.h"

#include <QFileInfo>
#include <QListWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace mirevo {

Tsymbolfrm::Tsymbolfrm(TQWDocFrm *docFrame, QWidget *parent) : QWidget(parent), DocFrame(docFrame)
{
    setObjectName(QStringLiteral("symbolfrm"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    symbols = new QListWidget(this);
    symbols->setObjectName(QStringLiteral("symbols"));
    // Items can be neither selected nor edited, and no context menu opens, so the list acts only
    // as a set of click targets.
    symbols->setSelectionMode(QAbstractItemView::NoSelection);
    symbols->setEditTriggers(QAbstractItemView::NoEditTriggers);
    symbols->setContextMenuPolicy(Qt::PreventContextMenu);
    symbols->setTextElideMode(Qt::ElideNone);
    QFont f = symbols->font();
    // Scales the inherited size by half again, e.g. 10 points become 15.
    f.setPointSizeF(f.pointSizeF() * 1.5);
    symbols->setFont(f);
    col->addWidget(symbols);
    // clicked comes for the left button on an item only: a click beside
    // the symbols or a right click does nothing.
    connect(symbols, &QListWidget::itemClicked, this, &Tsymbolfrm::SymbolClicked);
}

QString Tsymbolfrm::LoadLibrary(const QString &path)
{
    // Cleared first, so a failed load leaves an empty list rather than the previous library.
    symbols->clear();
    if (!QFileInfo(path).isFile())
        return tr("Cannot open the symbol library. Does the file exists?");
    QList<SymbolEntry> entries;
    try {
        entries = ReadSymbolLibrary(path);
    } catch (const SqliteError &e) {
        // A database error becomes the returned message; the list stays empty.
        return e.message();
    }
    for (const SymbolEntry &s : entries) {
        auto *item = new QListWidgetItem(s.symbol, symbols);
        // Always rich text, escaped: a name is shown as written, never as markup.
        item->setToolTip(Qt::convertFromPlainText(s.name, Qt::WhiteSpaceNormal));
        // The click handler reads the symbol from this role, not from the shown text.
        item->setData(Qt::UserRole, s.symbol);
        // Enabled but not selectable.
        item->setFlags(Qt::ItemIsEnabled);
    }
    return {};
}

void Tsymbolfrm::SymbolClicked(QListWidgetItem *item)
{
    ComposeEditor *ed = DocFrame ? DocFrame->Part<ComposeEditor>() : nullptr;
    if (!ed || !item)
        return;
    const QString symbol = item->data(Qt::UserRole).toString();
    // An item with no symbol inserts nothing and opens no undo step.
    if (symbol.isEmpty())
        return;
    {
        // The bracket closes at the end of the block, before focus moves to the editor.
        ComposeEditor::UndoBracket step(*ed, QStringLiteral("Insert Symbol"));
        ed->InsertPlainText(u' ' + symbol);
    }
    DocFrame->com_le->setFocus(); // the writer goes on writing
}

} // namespace mirevo
