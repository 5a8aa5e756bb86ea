#pragma once
#include "engine/editing/DomPosition.h"

#include <QList>
#include <QString>

namespace mirevo::engine {

class Document;

// Changes of the tree that editing is made of, on plain DOM calls so that
// every one of them reaches the document's observers (change log, layout).
// Positions given are clamped under root; each returns where the caret goes.
namespace edit {

// Inserts text at p; line breaks ("\r\n", "\n") become BR elements.
DomPosition insertText(const DomPosition &p, const QString &text, Element *root);
// Removes what lies between a and b; when they are in different blocks the
// second block's remaining content joins the first and the block goes.
// Table cells keep their place (only their content goes).
DomPosition deleteContents(DomPosition a, DomPosition b, Element *root);
// Splits the block holding p (Enter): the part after p moves into a copy of
// the block (same tag and attributes but id) placed after it. Text lying
// straight in the root or in a cell is first wrapped in a paragraph.
DomPosition splitBlock(const DomPosition &p, Element *root);
// Inserts an HTML fragment at p (what a paste does): parsed in the context
// of p's element, made safe, inline wrappers around blocks given out one
// copy per block, and blocks joined with the paragraph they land in.
// Returns the position after the inserted content.
DomPosition insertHtml(const DomPosition &p, const QString &html, Element *root);

// Removes what could run: SCRIPT (and other active) elements, on...
// attributes, javascript: and vbscript: addresses.
void sanitize(QList<Node *> &nodes);
// An inline element holding blocks becomes one copy per block (and per
// run of inline content between them).
void distributeInlineWrappers(QList<Node *> &nodes);

// The HTML of what lies between a and b, partly covered elements written
// with just the covered part.
QString rangeHtml(const DomPosition &a, const DomPosition &b);

// Position at the start (or end) of the content of an element: inside its
// first (last) text when there is one.
DomPosition firstPositionIn(Node *n);
DomPosition lastPositionIn(Node *n);

} // namespace edit

} // namespace mirevo::engine
