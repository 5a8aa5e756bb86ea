/*
 * Builds the Headings pane: a fixed list of eight block kinds. Its marked row follows the caret's
 * heading kind, and a click either changes the block at the caret through ComposeObjects or
 * inserts a table of contents through an editor command. FollowCaret runs at construction, after
 * each command-state update of the frame's ComposeEditor and after every click.
 */
#include "writing/panes/Tqwcomtool_headings.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/view/HtmlView.h"
#include "writing/compose/ComposeObjects.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace mirevo {

Tqwcomtool_headings::Tqwcomtool_headings(TQWDocFrm *docFrame, QWidget *parent) : ComposePane(docFrame, parent)
{
    setObjectName(QStringLiteral("qwcomtool_headings"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    headingslist = new QListWidget(this);
    headingslist->setObjectName(QStringLiteral("headingslist"));
    // Rows are in Item enum order, so a row index equals its Item value.
    headingslist->addItems({tr("Table of Contents"), tr("Document Title"), tr("Chapter Heading"), tr("Sub Heading 1"),
                            tr("Sub Heading 2"), tr("Citation"), tr("Bibliography"), tr("Normal Text")});
    headingslist->setSelectionMode(QAbstractItemView::SingleSelection);
    headingslist->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as its eight items, no empty space below them.
    headingslist->setFixedHeight(headingslist->sizeHintForRow(0) * headingslist->count()
                                 + 2 * headingslist->frameWidth());
    col->addWidget(headingslist);
    col->addStretch(1);
    // clicked, not the current row: marking the caret's item is no click.
    connect(headingslist, &QListWidget::clicked, this,
            [this](const QModelIndex &index) { headingslistClick(index.row()); });
    // Caret following is connected only if the frame already has a ComposeEditor when the pane is
    // made.
    if (ComposeEditor *ed = docFrame ? docFrame->Part<ComposeEditor>() : nullptr)
        connect(ed, &ComposeEditor::commandStatesUpdated, this, &Tqwcomtool_headings::FollowCaret);
    FollowCaret();
}

// Undo captions, left untranslated; any value outside the enum gives an empty string.
QString Tqwcomtool_headings::Caption(int item)
{
    switch (item) {
    case Contents: return QStringLiteral("Make Table of Contents");
    case Title: return QStringLiteral("Make title");
    case Chapter: return QStringLiteral("Make chapter");
    case SubHeading1: return QStringLiteral("Make sub heading 1");
    case SubHeading2: return QStringLiteral("Make sub heading 2");
    case Citation: return QStringLiteral("Make citation");
    case Bibliography: return QStringLiteral("Bibliograph entry");
    case NormalText: return QStringLiteral("Remove heading");
    default: return {};
    }
}

void Tqwcomtool_headings::FollowCaret()
{
    ComposeEditor *ed = DocFrame ? DocFrame->Part<ComposeEditor>() : nullptr;
    if (!ed)
        return;
    // The blocker keeps setCurrentRow from emitting the list's selection signals. A kind outside 0
    // to 7, such as -1, leaves no row current.
    const QSignalBlocker quiet(headingslist);
    headingslist->setCurrentRow(ed->CaretHeadingKind());
}

void Tqwcomtool_headings::headingslistClick(int item)
{
    ComposeEditor *ed = DocFrame ? DocFrame->Part<ComposeEditor>() : nullptr;
    ComposeObjects *objects = DocFrame ? DocFrame->Part<ComposeObjects>() : nullptr;
    // Needs both parts and a row inside the enum; any other click does nothing.
    if (!ed || !objects || item < Contents || item > NormalText)
        return;
    if (item == Contents) {
        // The heading at the caret stays as it is.
        DocFrame->com_le->execCommand(QStringLiteral("InsertTableOfContents"), Caption(Contents));
    } else {
        // Removing the old kind and applying the new one are one step.
        ComposeEditor::UndoBracket step(*ed, Caption(item));
        objects->RemoveHeadingAtCaret();
        // Normal Text only removes the heading.
        if (item != NormalText)
            objects->ApplyBlockKind(item);
    }
    // Focus goes back to the editor, and the mark is set again from the block's new kind.
    DocFrame->com_le->setFocus();
    FollowCaret();
}

} // namespace mirevo
