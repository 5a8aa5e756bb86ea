#pragma once
// Reads the format of the layout selection into the current-format record:
// the text fields from the selection's element, the block fields from the
// selected block, then the list, picture, table and several-targets fields
// and the selection kind. Works on the formatter's record, highlighted
// cells and rules (LayoutFormatter), without a view.
//
// Values are read from the engine's cascaded values as written. A length in
// a unit of its own (pt, px, cm, mm, in, pc) is converted to the field's
// unit, a number without unit is taken as the field's unit, and anything
// else (em, %, keywords other than those named) is read from the engine's
// used value; a value that can't be read leaves its field as it was and the
// reading goes on. Whole-number fields are rounded.
#include "format/FormatRecord.h"

#include <QString>

namespace mirevo {

namespace engine {
class Element;
}

class LayoutFormatter;

class SelectionReader {
public:
    explicit SelectionReader(LayoutFormatter &formatter) : m_f(formatter) {}

    // Steps after the range is known: `rangeText` is the selection's text
    // (empty for a caret), `rangeParent` its parent element (ignored on the
    // style page, where SelectedElement is read).
    void Read(const QString &rangeText, engine::Element *rangeParent);
    // The text format of the element a caret the program placed is in.
    void ReadCaret(engine::Element *caretParent);

private:
    void readText(engine::Element *e);
    void readBlock(engine::Element *b);
    void readLayer(engine::Element *b);
    bool readList();
    void readPicture();
    void readTable();
    void readSeveral(bool rangeHasText);
    void readFirstCell(engine::Element *table, bool roundWidth);

    LayoutFormatter &m_f;
};

} // namespace mirevo
