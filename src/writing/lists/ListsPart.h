#pragma once
#include "docframe/FramePart.h"
#include "engine/dom/NodeHandle.h"
#include "engine/editing/CommandTable.h"
#include "writing/lists/ListRenumbering.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

namespace mirevo {

class ComposeEditor;

namespace engine {
class Element;
class HtmlView;
} // namespace engine

// Lists and tables of contents in the compose document of a frame: the
// Lists button and its picker, inserting a list or changing the type of the
// one at the caret, Enter and Tab in list items, restarting the numbering,
// inserting a table-of-contents cover, and the markers kept right after
// every other edit. Each operation is one undo step. Installed with
// frame.AddPart<ListsPart>() after the compose editor.
//
// The same operations are in com_le's command table for the panes and
// palettes: "InsertList" (value: numbered, index, first marker as a
// QVariantList), "ChangeListLevel" (value: outdent, or outdent and
// anywhere as a QVariantList), "RestartNumbering"
// (value: start, separator), "InsertTableOfContents" (value: the undo
// caption, or none), and "ListAtCaret"
// (enabled and on while the caret is in a list item; its value is the
// cover's list attributes as a QVariantMap).
class ListsPart : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit ListsPart(TQWDocFrm &frame);
    ~ListsPart() override;

    // The Lists button: the list-type picker under it.
    void ctuolistClick();
    // A bullet list (index: bullet 0 to 3) or a numbered list (index: the
    // numbering style code), new at the caret, made of the selected
    // paragraphs, or the list at the caret changed to that type.
    void InsertList(bool numbered, int index, const QString &firstMarker);
    // Sets each item's marker as its place in the cover gives it; true when
    // one changed. (Every operation here and every edit renumber by
    // themselves; this is for callers that change a cover's attributes.)
    bool RenumberList(engine::Element *cover);
    // Tab (outdent false) and Shift+Tab: the selected items one level in
    // or out; outside a list, eight no-break spaces. Tab nests only from
    // the start of an item's line; anywhere: from any place in it (the
    // Lists pane's buttons).
    void ChangeListLevel(bool outdent, bool anywhere = false);
    // Enter in the list item `item`: false when it was handled here (an
    // empty item ends its list or its nesting), true when the editor's own
    // Enter is to run.
    bool HandleListEnter(engine::Element *item);
    // The list at the caret gets this separator and, when numbered, this
    // start (kept when it is no whole number).
    void RestartNumbering(const QString &start, const QString &separator);
    // caption: the undo step's own (empty: "Insert Contents").
    void InsertTableOfContents(const QString &caption = {});

    // The list of the last Enter in a list item (null: none).
    engine::Element *WatchedListCover() const { return m_watched.get(); }

signals:
    void watchedListCoverChanged();

private:
    engine::HtmlView *view() const;
    ComposeEditor *editor() const;
    bool rtl() const;
    void documentLoaded();
    void setWatched(engine::Element *cover);
    // The list item at the caret (or at the selection's start).
    engine::Element *itemAtSelection() const;
    void closeStep(const QString &caption);
    void registerCommands();
    void insertNewList(bool numbered, int index, const QString &firstMarker);
    void changeListType(engine::Element *cover, bool numbered, int index);

    engine::CommandTable::Registrations m_commands;
    ListRenumbering m_renumbering;
    engine::ElementHandle m_watched;
    QMetaObject::Connection m_pickerConnection;
};

} // namespace mirevo
