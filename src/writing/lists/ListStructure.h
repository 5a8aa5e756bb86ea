#pragma once
// The changes of the list structure, as DOM edits of the compose document
// (the caller opens the undo unit around them). None of them touches an
// element that is no list cover or list item, so the compose root and
// other DIVs are never copied, split or removed.
#include "engine/editing/DomPosition.h"

#include <QList>
#include <QString>

namespace mirevo {

namespace engine {
class Element;
class Node;
} // namespace engine

namespace ListStructure {

// Sets the bval of every item of the cover to the marker its place gives
// (ItemMarkers), writing only those that change; the number written.
int Renumber(engine::Element *cover);

// The list item holding p: its nearest P at or below root when that is an
// item (IsListItem), else null.
engine::Element *ItemAt(const engine::DomPosition &p, const engine::Element *root);

// The nesting level of a cover ("lvl"; 1 when missing or no number).
qint64 LevelOf(const engine::Element *cover);

// Siblings, passing over text of blanks only (a loaded document may keep
// line breaks between its blocks).
engine::Node *NextSignificant(const engine::Node *n);
engine::Node *PreviousSignificant(const engine::Node *n);
bool HasSignificantChildren(const engine::Element *e);

// No text, picture or other object in the item (a line break or empty
// inline elements may be there).
bool IsEmptyItem(const engine::Element *item);

// Nothing of the item's content (text or an object) comes before p.
bool AtItemStart(const engine::Element *item, const engine::DomPosition &p);

// Where Enter in an empty item leaves the caret, and the cover holding the
// list's items afterwards (null when the list is gone).
struct EnterResult {
    engine::Element *paragraph = nullptr;
    engine::Element *cover = nullptr;
};
// Enter in an empty item: at the top level the item becomes an ordinary
// paragraph (dir, name "parablock", a no-break space) after, before or
// between the parts of its list; in a nested list it becomes an item of the
// parent list. Every list it changes is renumbered.
EnterResult EndItem(engine::Element *item, bool rtl);

// Tab (outdent false) and Shift+Tab over the items first to last of one
// cover (last may be a nested cover among them). False when nothing could
// change.
bool ChangeLevel(engine::Element *first, engine::Node *last, bool outdent);

// Makes a list of the blocks a selection from start to end covers inside
// root; false when it holds no paragraph.
bool MakeList(const engine::DomPosition &start, const engine::DomPosition &end, engine::Element *root, bool numbered,
              int styleCode, const QString &bullet, bool rtl);

// The child of `parent` holding p (null when p is not inside it).
engine::Node *ChildHolding(const engine::Element *parent, const engine::DomPosition &p);

} // namespace ListStructure

} // namespace mirevo
