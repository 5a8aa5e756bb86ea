// Fuzz entry point of the table grid's formulas: the first line is parsed
// as a formula and its references rewritten; every line is also a cell of
// a small sheet that is recalculated while rows and columns are inserted,
// deleted and sorted. A formula that parses must still parse after its
// references were rewritten.
#include "writing/table/FormulaEngine.h"

#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace mirevo;

namespace {

void mustParse(const QString &before, const QString &after)
{
    if (!formula::Parse(after).ok) {
        std::fprintf(stderr, "rewritten formula no longer parses:\n%s\n---\n%s\n", qPrintable(before), qPrintable(after));
        std::abort();
    }
}

void touchAll(FormulaEngine &s)
{
    s.recalculate();
    for (int r = 0; r < s.rowCount(); ++r)
        for (int c = 0; c < s.columnCount(); ++c)
            (void)s.displayText(r, c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(u'\n');
    const QString first = lines.value(0);

    if (formula::Parse(first).ok) {
        for (int at : {0, 1, 3, 26}) {
            mustParse(first, FormulaEngine::ShiftReferences(first, FormulaEngine::Axis::Rows, at, 2));
            mustParse(first, FormulaEngine::ShiftReferences(first, FormulaEngine::Axis::Rows, at, -2));
            mustParse(first, FormulaEngine::ShiftReferences(first, FormulaEngine::Axis::Columns, at, 30));
            mustParse(first, FormulaEngine::ShiftReferences(first, FormulaEngine::Axis::Columns, at, -1));
        }
        mustParse(first, FormulaEngine::MoveRows(first, {3, 2, 1, 0}));
    }

    FormulaEngine s(4, 4);
    for (int i = 0; i < lines.size() && i < 16; ++i)
        s.setText(i / 4, i % 4, lines[i]);
    touchAll(s);
    s.insertRows(1, 2);
    touchAll(s);
    s.removeColumns(0, 1);
    touchAll(s);
    s.permuteRows({5, 4, 3, 2, 1, 0});
    touchAll(s);
    s.insertColumns(2, 1);
    s.removeRows(0, 3);
    touchAll(s);
    return 0;
}
