/*
 * Fills a tool box with one item per symbol library, listed once as "name=path" lines in
 * SymbolLibraries. Each item starts as an empty page; its Tsymbolfrm is made and loaded only when
 * the item is first opened, through currentChanged. Items and lines share the same index. Load
 * errors are shown in a single message box, which replaces the previous one.
 */
#include "writing/panes/Tqwcomtool_symbols.h"

#include "docframe/TQWDocFrm.h"
#include "services/AppFolders.h"
#include "writing/panes/SymbolLibrary.h"
#include "writing/panes/Tsymbolfrm.h"

#include <QToolBox>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// A "name=path" line split where the path ends in the name (a file name
// may hold "=" itself).
std::pair<QString, QString> splitLibraryLine(const QString &line)
{
    // Each '=' is tried from the left, and the first one whose path ends in "/name" wins: for
    // "a=b=/libs/a=b" the first '=' fails and the second gives name "a=b".
    for (qsizetype at = line.indexOf(u'='); at >= 0; at = line.indexOf(u'=', at + 1)) {
        const QString name = line.left(at), path = line.mid(at + 1);
        if (path.endsWith(u'/' + name))
            return {name, path};
    }
    // The fallback splits at the first '='; a line with no '=' gets the whole line as both name
    // and path.
    const qsizetype at = line.indexOf(u'=');
    return {line.left(at), line.mid(at + 1)};
}

} // namespace

Tqwcomtool_symbols::Tqwcomtool_symbols(TQWDocFrm *docFrame, QWidget *parent) : ComposePane(docFrame, parent)
{
    setObjectName(QStringLiteral("qwcomtool_symbols"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    symfrm_ts = new QToolBox(this);
    symfrm_ts->setObjectName(QStringLiteral("symfrm_ts"));
    col->addWidget(symfrm_ts);
    // The index is -1 when the box has no items; a page that already holds its frame is not filled
    // again.
    connect(symfrm_ts, &QToolBox::currentChanged, this, [this](int item) {
        if (item >= 0 && !SymbolFrame(item))
            CreateSymbolLibraryFrame(item);
    });
}

void Tqwcomtool_symbols::BuildSymbolLibraryBar(const QString &folder)
{
    // Once the list is set, any later call (even with another folder) adds nothing, so items are
    // never duplicated.
    if (SymbolLibraries)
        return;
    FindSymbolLibraries(folder.isEmpty() ? CommonDataFolder + QStringLiteral("Symbollibs/") : folder);
    for (const QString &line : *SymbolLibraries) {
        auto *page = new QWidget(symfrm_ts);
        auto *col = new QVBoxLayout(page);
        col->setContentsMargins(0, 0, 0, 0);
        // Item index equals line index, which CreateSymbolLibraryFrame relies on to find the path.
        symfrm_ts->addItem(page, splitLibraryLine(line).first);
    }
}

void Tqwcomtool_symbols::FindSymbolLibraries(const QString &folder)
{
    SymbolLibraries = mirevo::FindSymbolLibraries(folder);
}

Tsymbolfrm *Tqwcomtool_symbols::SymbolFrame(int item) const
{
    QWidget *page = symfrm_ts->widget(item);
    return page ? page->findChild<Tsymbolfrm *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

Tsymbolfrm *Tqwcomtool_symbols::CreateSymbolLibraryFrame(int item)
{
    QWidget *page = symfrm_ts->widget(item);
    // Guards against an index with no page or no matching library line.
    if (!page || !SymbolLibraries || item >= SymbolLibraries->size())
        return nullptr;
    if (Tsymbolfrm *made = SymbolFrame(item))
        return made;
    auto *frame = new Tsymbolfrm(DocFrame, page);
    page->layout()->addWidget(frame);
    // The frame stays even when loading fails, so reopening the item neither makes a second frame
    // nor retries the load.
    const QString error = frame->LoadLibrary(splitLibraryLine(SymbolLibraries->at(item)).second);
    if (!error.isEmpty())
        showError(error);
    return frame;
}

void Tqwcomtool_symbols::showError(const QString &text)
{
    // The pointer is null once a box has closed and deleted itself, so only a box that is still
    // open gets deleted here.
    delete m_lastMessage;
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Tarvol Mirevo"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_lastMessage = box;
    // Opens without blocking; the box deletes itself when closed.
    box->open();
}

} // namespace mirevo
