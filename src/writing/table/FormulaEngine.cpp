/*
 * Keeps a row-major grid of cell slots. Each plain cell is read once into a typed value, and each
 * cell whose text starts with "=" is parsed into a formula tree. Edits through setText, reset and
 * the row and column operations only store and parse text; they clear m_orderValid whenever the
 * set of formula cells or their references may have changed. recalculate then rebuilds the
 * evaluation order with buildOrder if needed and evaluates every formula, dependencies first, so
 * that each one reads values already computed in the same pass. Inserting, removing and permuting
 * lines rebuild the texts and then pass every formula through ShiftReferences or MoveRows, which
 * reparses it.
 */
#include "writing/table/FormulaEngine.h"

#include <QLocale>

#include <functional>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirevo {

using formula::Fn;
using formula::Node;
using formula::Op;
using formula::ParsedFormula;
using formula::Token;
using formula::TokenKind;

// One cell. For a plain cell only typed matters. When parsed is set, which happens for every text
// starting with "=" even if the parse failed, value holds the result and typed stays empty;
// value() and cellValue() choose between the two on that test.
struct FormulaEngine::Slot {
    QString text;
    FormulaValue typed;                    // a cell without formula, read once
    std::unique_ptr<ParsedFormula> parsed; // cells starting with "="
    FormulaValue value;                    // formulas: last recalculation
};

namespace {

// A function-local static, so that text() can return a reference for cells outside the sheet.
const QString &emptyString()
{
    static const QString empty;
    return empty;
}

// Only a Number can be non-finite; every other type passes.
bool isFiniteValue(const FormulaValue &v)
{
    return v.type != FormulaValue::Number || std::isfinite(v.number);
}

// Operands of arithmetic: empty is 0, TRUE 1, a text that reads as a
// number that number; any other text is an error.
bool toNumber(const FormulaValue &v, double &out)
{
    // A Bool keeps 1 or 0 in number. A Text goes through ReadNumber, so " 12 " gives 12 and "abc"
    // fails. An Error always fails.
    switch (v.type) {
    case FormulaValue::Empty: out = 0; return true;
    case FormulaValue::Number:
    case FormulaValue::Bool: out = v.number; return true;
    case FormulaValue::Text: return FormulaEngine::ReadNumber(v.text, out);
    case FormulaValue::Error: return false;
    }
    return false;
}

// Numbers keep up to 15 significant digits, so 0.1+0.2 joins as "0.3". Empty and Error give an
// empty string.
QString toText(const FormulaValue &v)
{
    switch (v.type) {
    case FormulaValue::Number: return QString::number(v.number, 'g', 15);
    case FormulaValue::Bool: return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FormulaValue::Text: return v.text;
    default: return {};
    }
}

// Spreadsheet order: numbers < texts < logical values; an empty cell is
// 0, "" or FALSE beside the other side. Returns <0, 0, >0.
int compareValues(FormulaValue a, FormulaValue b)
{
    // An Empty side takes the type of the other side. Two Empty values both become 0, because the
    // first fill turns a into a number before the second fill looks at it.
    auto fill = [](FormulaValue &e, const FormulaValue &other) {
        if (e.type != FormulaValue::Empty)
            return;
        if (other.type == FormulaValue::Text)
            e = FormulaValue::str({});
        else if (other.type == FormulaValue::Bool)
            e = FormulaValue::boolean(false);
        else
            e = FormulaValue::num(0);
    };
    fill(a, b);
    fill(b, a);
    // A Number ranks before a Text, which ranks before a Bool; with different ranks only the rank
    // decides. Errors never get here because evaluate returns them first.
    auto rank = [](const FormulaValue &v) { return v.type == FormulaValue::Number ? 0 : v.type == FormulaValue::Text ? 1 : 2; };
    if (rank(a) != rank(b))
        return rank(a) - rank(b);
    if (a.type == FormulaValue::Text)
        return a.text.compare(b.text, Qt::CaseInsensitive);
    return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
}

// Rounds half away from zero, as std::round does. With 1.25 and 1 digit, 12.5 rounds to 13, giving
// 1.3. With 1250 and -2 digits, 12.5 rounds to 13, giving 1300.
double roundHalfAway(double x, int digits)
{
    // The clamp keeps pow(10, |digits|) finite.
    digits = std::clamp(digits, -300, 300);
    const double p = std::pow(10.0, std::abs(digits));
    if (digits >= 0) {
        const double scaled = x * p;
        if (!std::isfinite(scaled))
            return x; // beyond the precision a double holds
        return std::round(scaled) / p;
    }
    return std::round(x / p) * p;
}

} // namespace

FormulaEngine::FormulaEngine(int rows, int cols)
{
    // With no texts every cell starts empty.
    reset(rows, cols);
}

// Defined in this file, where Slot is complete, as destroying or moving a vector of Slot requires.
FormulaEngine::~FormulaEngine() = default;
FormulaEngine::FormulaEngine(FormulaEngine &&) noexcept = default;
FormulaEngine &FormulaEngine::operator=(FormulaEngine &&) noexcept = default;

FormulaEngine::Slot &FormulaEngine::slot(int row, int col)
{
    // Row-major index with no bounds check; every caller tests contains() or loops within the
    // sheet. The size_t products avoid int overflow on large sheets.
    return m_slots[size_t(row) * size_t(m_cols) + size_t(col)];
}

const FormulaEngine::Slot &FormulaEngine::slot(int row, int col) const
{
    return m_slots[size_t(row) * size_t(m_cols) + size_t(col)];
}

const QString &FormulaEngine::text(int row, int col) const
{
    return contains(row, col) ? slot(row, col).text : emptyString();
}

bool FormulaEngine::isFormula(int row, int col) const
{
    // True also for a text starting with "=" that failed to parse.
    return contains(row, col) && slot(row, col).parsed != nullptr;
}

void FormulaEngine::assign(Slot &s, const QString &text)
{
    // Taken before the reset so that turning a formula into plain text still invalidates the
    // order.
    const bool wasFormula = s.parsed != nullptr;
    s.text = text;
    s.parsed.reset();
    s.typed = {};
    s.value = {};
    // Any formula text invalidates the order, since its references may differ. Plain-to-plain
    // changes leave it valid, because the dependency graph holds only formula cells.
    if (text.startsWith(u'=')) {
        s.parsed = std::make_unique<ParsedFormula>(formula::Parse(text));
        m_orderValid = false;
        return;
    }
    if (wasFormula)
        m_orderValid = false;
    // Examples: " 7 " becomes the number 7, "abc" stays text, and "" stays Empty.
    double v = 0;
    if (text.isEmpty())
        s.typed = {};
    else if (ReadNumber(text, v))
        s.typed = FormulaValue::num(v);
    else
        s.typed = FormulaValue::str(text);
}

void FormulaEngine::setText(int row, int col, const QString &text)
{
    if (!contains(row, col))
        return;
    Slot &s = slot(row, col);
    // An unchanged cell is left alone, so a formula keeps its last value and the order stays
    // valid.
    if (s.text == text && (s.parsed != nullptr) == text.startsWith(u'='))
        return;
    assign(s, text);
}

void FormulaEngine::reset(int rows, int cols, const std::vector<QString> &texts)
{
    // Negative sizes become 0. Texts past the last cell are ignored, and missing ones leave the
    // cells empty.
    m_rows = qMax(0, rows);
    m_cols = qMax(0, cols);
    m_slots.clear();
    m_slots.resize(size_t(m_rows) * size_t(m_cols));
    // Empty texts skip assign because a fresh slot already equals an empty cell.
    for (size_t i = 0; i < m_slots.size() && i < texts.size(); ++i)
        if (!texts[i].isEmpty())
            assign(m_slots[i], texts[i]);
    m_orderValid = false;
}

std::vector<QString> FormulaEngine::texts() const
{
    // Row-major copy of every text; the line operations rebuild the sheet from it.
    std::vector<QString> out;
    out.reserve(m_slots.size());
    for (const Slot &s : m_slots)
        out.push_back(s.text);
    return out;
}

const FormulaValue &FormulaEngine::value(int row, int col) const
{
    // Empty for cells outside the sheet. A formula cell reads Empty until the first recalculate
    // after it was assigned, because assign clears value.
    static const FormulaValue none;
    if (!contains(row, col))
        return none;
    const Slot &s = slot(row, col);
    return s.parsed ? s.value : s.typed;
}

QString FormulaEngine::displayText(int row, int col) const
{
    if (!contains(row, col))
        return {};
    const Slot &s = slot(row, col);
    // Plain cells show their text unchanged, blanks included.
    if (!s.parsed)
        return s.text;
    return ValueText(s.value);
}

QString FormulaEngine::ValueText(const FormulaValue &v)
{
    switch (v.type) {
    // Reached by a formula not yet recalculated; recalculate itself never stores Empty.
    case FormulaValue::Empty: return FormatNumber(0);
    case FormulaValue::Number: return FormatNumber(v.number);
    case FormulaValue::Text: return v.text;
    case FormulaValue::Bool: return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FormulaValue::Error: return QStringLiteral("Error");
    }
    return {};
}

bool FormulaEngine::ReadNumber(QStringView text, double &value)
{
    // Blanks around the number are dropped first, so " 12 " reads as 12.
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Only digits, one point, an exponent and signs: toDouble alone would
    // also take "inf" and "nan".
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'e' || u == u'E' || u == u'+' || u == u'-'))
            return false;
    }
    bool ok = false;
    // The C locale makes "." the only decimal point. A conversion failure or a non-finite result
    // is refused.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString FormulaEngine::FormatNumber(double value)
{
    // -0.001 prints as "-0.00" and is turned into "0.00".
    QString s = QString::asprintf("%.2f", value);
    if (s == u"-0.00")
        s = QStringLiteral("0.00");
    return s;
}

// ---- recalculation ----

void FormulaEngine::buildOrder()
{
    // Graph of formula cells: an edge from a formula to each formula cell
    // it reads. Tarjan's strongly connected components, run without
    // recursion, hand the components out dependencies first; a component
    // of more than one cell, or a cell reading itself, is a cycle.
    std::vector<int> formulaCells;
    // Maps a slot index to its graph node, or -1 for cells that hold no formula.
    std::vector<int> nodeOf(m_slots.size(), -1);
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].parsed) {
            nodeOf[i] = int(formulaCells.size());
            formulaCells.push_back(int(i));
        }
    }
    const int n = int(formulaCells.size());
    // Compressed adjacency: the edges of node v run from edgeStart[v] to edgeStart[v+1]. The extra
    // entry closes the last node.
    std::vector<int> edgeStart(size_t(n) + 1, 0);
    std::vector<int> edges;
    for (int v = 0; v < n; ++v) {
        edgeStart[size_t(v)] = int(edges.size());
        const ParsedFormula &f = *m_slots[size_t(formulaCells[size_t(v)])].parsed;
        for (const CellRect &r0 : f.references) {
            // The rectangle is clipped to the sheet, so a reference reaching past the edge adds
            // edges only for cells that exist.
            const CellRect r{qMax(0, r0.top), qMax(0, r0.left), qMin(m_rows - 1, r0.bottom), qMin(m_cols - 1, r0.right)};
            if (r.isEmpty())
                continue;
            const qint64 area = qint64(r.rows()) * r.cols();
            // Scans whichever side is smaller. With 5 formulas, SUM(A1:Z10000) covers 260000
            // cells, so the 5 formula cells are tested against the rectangle instead. Duplicate
            // edges can arise and only cost time.
            if (area <= n) {
                for (int row = r.top; row <= r.bottom; ++row)
                    for (int col = r.left; col <= r.right; ++col)
                        if (const int w = nodeOf[size_t(row) * size_t(m_cols) + size_t(col)]; w >= 0)
                            edges.push_back(w);
            } else {
                for (int w = 0; w < n; ++w) {
                    const int cell = formulaCells[size_t(w)];
                    if (r.contains(cell / m_cols, cell % m_cols))
                        edges.push_back(w);
                }
            }
        }
    }
    edgeStart[size_t(n)] = int(edges.size());

    // index is the visit number, low the smallest index reachable while still on the stack, and
    // onStack marks nodes of components not yet emitted.
    std::vector<int> index(size_t(n), -1), low(size_t(n), 0);
    std::vector<char> onStack(size_t(n), 0);
    std::vector<int> stack;
    // Replaces recursion: each entry is a node and the next edge to follow, so long dependency
    // chains cannot overflow the call stack.
    std::vector<std::pair<int, int>> calls; // node, next edge
    int counter = 0;
    m_order.clear();
    m_order.reserve(size_t(n));
    for (int root = 0; root < n; ++root) {
        if (index[size_t(root)] >= 0)
            continue;
        calls.push_back({root, edgeStart[size_t(root)]});
        index[size_t(root)] = low[size_t(root)] = counter++;
        stack.push_back(root);
        onStack[size_t(root)] = 1;
        while (!calls.empty()) {
            // v and e refer into calls; they are not touched after a push, which may reallocate,
            // because the loop continues and fetches the back again.
            auto &[v, e] = calls.back();
            if (e < edgeStart[size_t(v) + 1]) {
                const int w = edges[size_t(e++)];
                if (index[size_t(w)] < 0) {
                    index[size_t(w)] = low[size_t(w)] = counter++;
                    stack.push_back(w);
                    onStack[size_t(w)] = 1;
                    calls.push_back({w, edgeStart[size_t(w)]});
                } else if (onStack[size_t(w)]) {
                    // An edge to a node still on the stack lies in the current component and
                    // lowers low.
                    low[size_t(v)] = qMin(low[size_t(v)], index[size_t(w)]);
                }
                continue;
            }
            // Copied before pop_back, since v dies with the entry.
            const int done = v;
            calls.pop_back();
            if (!calls.empty())
                low[size_t(calls.back().first)] = qMin(low[size_t(calls.back().first)], low[size_t(done)]);
            // Only the first node visited in a component has low equal to its index; any other
            // node leaves its members on the stack.
            if (low[size_t(done)] != index[size_t(done)])
                continue;
            // The component is done and every node above it on the stack.
            const size_t first = stack.size() - 1 - size_t(std::distance(
                stack.rbegin(), std::find(stack.rbegin(), stack.rend(), done)));
            // A single node is a cycle only if one of its edges points back at itself, as in =A1+1
            // written in A1.
            bool cycle = stack.size() - first > 1;
            if (!cycle)
                for (int k = edgeStart[size_t(done)]; k < edgeStart[size_t(done) + 1]; ++k)
                    cycle = cycle || edges[size_t(k)] == done;
            for (size_t k = first; k < stack.size(); ++k) {
                const int member = stack[k];
                onStack[size_t(member)] = 0;
                // A cell of a cycle is marked by a negative entry.
                m_order.push_back(cycle ? -1 - formulaCells[size_t(member)] : formulaCells[size_t(member)]);
            }
            stack.resize(first);
        }
    }
    m_orderValid = true;
}

void FormulaEngine::recalculate()
{
    if (!m_orderValid)
        buildOrder();
    for (int entry : m_order) {
        Slot &s = m_slots[size_t(entry < 0 ? -1 - entry : entry)];
        // Cycle members and unparsed formulas get Error without being evaluated, so every reader
        // of them sees Error too.
        if (entry < 0 || !s.parsed->ok) {
            s.value = FormulaValue::error();
            continue;
        }
        FormulaValue v = evaluate(*s.parsed, s.parsed->root);
        // A formula that yields Empty, such as =A1 with A1 blank, stores 0.
        if (v.type == FormulaValue::Empty)
            v = FormulaValue::num(0);
        if (!isFiniteValue(v))
            v = FormulaValue::error();
        s.value = std::move(v);
    }
}

FormulaValue FormulaEngine::cellValue(int row, int col) const
{
    // Outside the sheet gives Error, unlike value(), which gives Empty.
    if (!contains(row, col))
        return FormulaValue::error();
    const Slot &s = slot(row, col);
    return s.parsed ? s.value : s.typed;
}

FormulaValue FormulaEngine::evaluate(const ParsedFormula &f, int index) const
{
    const Node &n = f.nodes[size_t(index)];
    switch (n.kind) {
    case Node::Number: return FormulaValue::num(n.number);
    case Node::String: return FormulaValue::str(n.text);
    case Node::ErrorRef: return FormulaValue::error();
    case Node::Ref: return cellValue(n.range.top, n.range.left);
    // A bare range where one value is expected is an Error; SUM and the other aggregates read
    // ranges from the nodes directly.
    case Node::Range: return FormulaValue::error(); // a range where one value is wanted
    case Node::Unary: {
        const FormulaValue a = evaluate(f, n.a);
        double x = 0;
        // Unary plus still converts, so =+"12" gives the number 12 and =+"abc" gives Error.
        if (!toNumber(a, x))
            return FormulaValue::error();
        return FormulaValue::num(n.op == Op::Neg ? -x : x);
    }
    case Node::Binary: {
        const FormulaValue a = evaluate(f, n.a);
        // Errors propagate left operand first, before the operator is looked at.
        if (a.isError())
            return a;
        const FormulaValue b = evaluate(f, n.b);
        if (b.isError())
            return b;
        switch (n.op) {
        // Comparisons and "&" run before numeric conversion, so texts compare as texts. ="3"+4
        // falls through to the numeric path and gives 7.
        case Op::Concat: return FormulaValue::str(toText(a) + toText(b));
        case Op::Eq: return FormulaValue::boolean(compareValues(a, b) == 0);
        case Op::Ne: return FormulaValue::boolean(compareValues(a, b) != 0);
        case Op::Lt: return FormulaValue::boolean(compareValues(a, b) < 0);
        case Op::Gt: return FormulaValue::boolean(compareValues(a, b) > 0);
        case Op::Le: return FormulaValue::boolean(compareValues(a, b) <= 0);
        case Op::Ge: return FormulaValue::boolean(compareValues(a, b) >= 0);
        default: break;
        }
        double x = 0, y = 0;
        if (!toNumber(a, x) || !toNumber(b, y))
            return FormulaValue::error();
        double r = 0;
        switch (n.op) {
        case Op::Add: r = x + y; break;
        case Op::Sub: r = x - y; break;
        case Op::Mul: r = x * y; break;
        case Op::Div:
            if (y == 0)
                return FormulaValue::error();
            r = x / y;
            break;
        case Op::Pow: r = std::pow(x, y); break;
        default: return FormulaValue::error();
        }
        // Overflow or a NaN, for example pow(-8, 1/3), becomes Error.
        return std::isfinite(r) ? FormulaValue::num(r) : FormulaValue::error();
    }
    case Node::Call: break;
    }

    // The call's arguments are node indices stored together in f.args, starting at argFirst.
    const int *args = f.args.data() + n.argFirst;
    auto scalar = [&](int i) { return evaluate(f, args[i]); };
    switch (n.fn) {
    case Fn::If: {
        const FormulaValue c = scalar(0);
        bool cond = false;
        switch (c.type) {
        case FormulaValue::Empty: cond = false; break;
        case FormulaValue::Number:
        case FormulaValue::Bool: cond = c.number != 0; break;
        // The texts "TRUE" and "FALSE" are accepted in any case; any other text is an Error.
        case FormulaValue::Text:
            if (c.text.compare(u"TRUE", Qt::CaseInsensitive) == 0)
                cond = true;
            else if (c.text.compare(u"FALSE", Qt::CaseInsensitive) != 0)
                return FormulaValue::error();
            break;
        case FormulaValue::Error: return c;
        }
        // Only the chosen branch is evaluated, so =IF(A1=0,0,1/A1) never divides by zero.
        if (cond)
            return scalar(1);
        return n.argCount > 2 ? scalar(2) : FormulaValue::boolean(false);
    }
    case Fn::Round:
    case Fn::Abs: {
        double x = 0, d = 0;
        if (!toNumber(scalar(0), x))
            return FormulaValue::error();
        if (n.fn == Fn::Abs)
            return FormulaValue::num(std::fabs(x));
        // Without a second argument d stays 0, which rounds to a whole number.
        if (n.argCount > 1 && !toNumber(scalar(1), d))
            return FormulaValue::error();
        // Large counts are refused before the int conversion; roundHalfAway then clamps to ±300.
        // The count is truncated, so ROUND(x,1.9) keeps 1 digit.
        if (!std::isfinite(d) || std::fabs(d) > 1e6)
            return FormulaValue::error();
        return FormulaValue::num(roundHalfAway(x, int(std::trunc(d))));
    }
    default: break;
    }

    // SUM, AVERAGE, MIN, MAX, COUNT: cells of references and ranges count
    // when they hold numbers (texts and empty cells are passed over); a
    // value given directly must be a number, except for COUNT, which
    // counts only those that are.
    double sum = 0, lo = std::numeric_limits<double>::infinity(), hi = -lo;
    qint64 count = 0;
    auto take = [&](double v) {
        sum += v;
        lo = qMin(lo, v);
        hi = qMax(hi, v);
        ++count;
    };
    for (int i = 0; i < n.argCount; ++i) {
        const Node &arg = f.nodes[size_t(args[i])];
        if (arg.kind == Node::Ref || arg.kind == Node::Range) {
            const CellRect &r = arg.range;
            // Both corners must lie inside the sheet, so a range reaching past the edge is an
            // Error here, although buildOrder clips it.
            if (!contains(r.top, r.left) || !contains(r.bottom, r.right))
                return FormulaValue::error();
            for (int row = r.top; row <= r.bottom; ++row) {
                for (int col = r.left; col <= r.right; ++col) {
                    const Slot &s = slot(row, col);
                    const FormulaValue &v = s.parsed ? s.value : s.typed;
                    // An Error anywhere in the range is an Error even for COUNT. Text, Bool and
                    // Empty cells are skipped. With A1=2, A2="x" and A3 blank, SUM(A1:A3) is 2 and
                    // COUNT is 1.
                    if (v.type == FormulaValue::Error)
                        return FormulaValue::error();
                    if (v.type == FormulaValue::Number)
                        take(v.number);
                }
            }
            continue;
        }
        const FormulaValue v = scalar(i);
        if (v.isError())
            return v;
        double x = 0;
        // A direct text that reads as a number counts: SUM("5") is 5. SUM("x") is an Error, while
        // COUNT("x") skips it.
        if (toNumber(v, x))
            take(x);
        else if (n.fn != Fn::Count)
            return FormulaValue::error();
    }
    switch (n.fn) {
    case Fn::Sum: return FormulaValue::num(sum);
    case Fn::Count: return FormulaValue::num(double(count));
    case Fn::Average:
        // With nothing counted, SUM and COUNT give 0, MIN and MAX give 0, and AVERAGE is an Error.
        if (count == 0)
            return FormulaValue::error();
        return FormulaValue::num(sum / double(count));
    case Fn::Min: return FormulaValue::num(count ? lo : 0);
    case Fn::Max: return FormulaValue::num(count ? hi : 0);
    default: return FormulaValue::error();
    }
}

// ---- rows and columns ----

namespace {

// Calls `single` for each reference and `range` for each range of the
// formula's tokens and splices in what they return (null: keep).
QString rewrite(const QString &formula, const std::function<QString(const Token &)> &single,
                const std::function<QString(const Token &, const Token &)> &range)
{
    // Plain texts pass through unchanged.
    if (!formula.startsWith(u'='))
        return formula;
    // Tokenize stops at the first bad token, so references after it are never rewritten.
    const std::vector<Token> tokens = formula::Tokenize(formula);
    QString out;
    int copied = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.kind != TokenKind::Ref)
            continue;
        QString replacement;
        int end = t.start + t.length;
        // A reference, a colon and a reference are handed to range as one unit, and the loop skips
        // past the second end.
        if (i + 2 < tokens.size() && tokens[i + 1].kind == TokenKind::Colon && tokens[i + 2].kind == TokenKind::Ref) {
            replacement = range(t, tokens[i + 2]);
            end = tokens[i + 2].start + tokens[i + 2].length;
            i += 2;
        } else {
            replacement = single(t);
        }
        // A null string keeps the original text: copied does not move, so that text is copied with
        // the next splice or the tail.
        if (replacement.isNull())
            continue;
        out += QStringView(formula).mid(copied, t.start - copied);
        out += replacement;
        copied = end;
    }
    // A reference token always starts after the leading "=", so copied stays 0 only when nothing
    // was replaced.
    if (copied == 0)
        return formula;
    out += QStringView(formula).mid(copied);
    return out;
}

int &axisIndex(Token &t, FormulaEngine::Axis axis)
{
    // Returns a reference into the token, so callers change its row or column in place.
    return axis == FormulaEngine::Axis::Rows ? t.ref.row : t.ref.col;
}

int axisLimit(FormulaEngine::Axis axis)
{
    return axis == FormulaEngine::Axis::Rows ? MaxAddressRows : MaxAddressColumns;
}

} // namespace

QString FormulaEngine::ShiftReferences(const QString &formula, Axis axis, int at, int delta)
{
    if (delta == 0)
        return formula;
    const QString refError = QStringLiteral("#REF!");
    // How many lines a deletion removes; 0 for an insertion.
    const int removed = delta < 0 ? -delta : 0;
    auto single = [&](const Token &t0) -> QString {
        Token t = t0;
        int &i = axisIndex(t, axis);
        if (delta > 0) {
            if (i < at)
                return {};
            i += delta;
        } else {
            // References before `at` stay. Deleting 3 rows at 2 (rows 3–5) turns A4 into "#REF!"
            // and A7 into A4. "$" markers do not stop the shift.
            if (i < at)
                return {};
            if (i < at + removed)
                return refError;
            i -= removed;
        }
        // A reference pushed past the addressable limit by an insertion becomes "#REF!".
        return i < axisLimit(axis) ? formula::RefText(t) : refError;
    };
    auto range = [&](const Token &a0, const Token &b0) -> QString {
        Token a = a0, b = b0;
        int &ia = axisIndex(a, axis);
        int &ib = axisIndex(b, axis);
        const int lo = qMin(ia, ib), hi = qMax(ia, ib);
        int newLo = lo, newHi = hi;
        if (delta > 0) {
            if (lo >= at)
                newLo += delta;
            if (hi >= at)
                newHi += delta;
        } else {
            // Ends inside the deleted span are pulled to its edges. Deleting rows 3–5 turns A2:A6
            // into A2:A3. A3:A4 gives newLo 2 and newHi 1 and becomes "#REF!".
            newLo = lo < at ? lo : lo >= at + removed ? lo - removed : at;
            newHi = hi < at ? hi : hi >= at + removed ? hi - removed : at - 1;
            if (newHi < newLo)
                return refError;
        }
        // Unchanged ranges keep their original text, spacing included. Only the given axis moves;
        // the other coordinates of both ends stay.
        if (newLo == lo && newHi == hi)
            return {};
        if (newHi >= axisLimit(axis))
            return refError;
        // Keep the order the two ends were written in.
        if (ia <= ib) {
            ia = newLo;
            ib = newHi;
        } else {
            ia = newHi;
            ib = newLo;
        }
        return formula::RefText(a) + u':' + formula::RefText(b);
    };
    return rewrite(formula, single, range);
}

QString FormulaEngine::MoveRows(const QString &formula, const std::vector<int> &newRowOfOld)
{
    const int size = int(newRowOfOld.size());
    auto single = [&](const Token &t0) -> QString {
        // References to rows past the mapping, or to rows that did not move, are kept.
        if (t0.ref.row >= size || newRowOfOld[size_t(t0.ref.row)] == t0.ref.row)
            return {};
        Token t = t0;
        t.ref.row = newRowOfOld[size_t(t0.ref.row)];
        return formula::RefText(t);
    };
    auto range = [&](const Token &a0, const Token &b0) -> QString {
        // Only a range within a single row follows that row; ranges spanning rows keep their
        // place.
        if (a0.ref.row != b0.ref.row || a0.ref.row >= size || newRowOfOld[size_t(a0.ref.row)] == a0.ref.row)
            return {};
        Token a = a0, b = b0;
        a.ref.row = b.ref.row = newRowOfOld[size_t(a0.ref.row)];
        return formula::RefText(a) + u':' + formula::RefText(b);
    };
    return rewrite(formula, single, range);
}

void FormulaEngine::rewriteFormulas(const std::function<QString(const QString &)> &fn)
{
    // assign reparses each rewritten formula; its values stay Empty until the next recalculate.
    for (Slot &s : m_slots)
        if (s.parsed || s.text.startsWith(u'='))
            assign(s, fn(s.text));
    m_orderValid = false;
}

void FormulaEngine::insertRows(int at, int count)
{
    // `at` is clamped into 0..rowCount, so a negative value inserts at the top.
    at = std::clamp(at, 0, m_rows);
    if (count <= 0)
        return;
    std::vector<QString> t = texts();
    // count empty texts per new row are inserted at the row-major offset of row `at`.
    t.insert(t.begin() + qsizetype(at) * m_cols, size_t(count) * size_t(m_cols), QString());
    const bool appended = at == m_rows;
    reset(m_rows + count, m_cols, t);
    // Lines added after the last one move no cell: references past the
    // edge now find cells.
    if (!appended)
        rewriteFormulas([&](const QString &f) { return ShiftReferences(f, Axis::Rows, at, count); });
}

void FormulaEngine::removeRows(int at, int count)
{
    if (at < 0 || at >= m_rows || count <= 0)
        return;
    // A count running past the end is cut, so removeRows(8, 5) on 10 rows removes 2.
    count = qMin(count, m_rows - at);
    std::vector<QString> t = texts();
    t.erase(t.begin() + qsizetype(at) * m_cols, t.begin() + qsizetype(at + count) * m_cols);
    reset(m_rows - count, m_cols, t);
    rewriteFormulas([&](const QString &f) { return ShiftReferences(f, Axis::Rows, at, -count); });
}

void FormulaEngine::insertColumns(int at, int count)
{
    at = std::clamp(at, 0, m_cols);
    if (count <= 0)
        return;
    const std::vector<QString> old = texts();
    std::vector<QString> t;
    t.reserve(size_t(m_rows) * size_t(m_cols + count));
    // Per row: columns before `at` are copied, the next `count` are new and empty, and later new
    // column c takes old column c - count.
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols + count; ++c)
            t.push_back(c < at ? old[size_t(r * m_cols + c)]
                        : c < at + count ? QString()
                                         : old[size_t(r * m_cols + c - count)]);
    const bool appended = at == m_cols;
    reset(m_rows, m_cols + count, t);
    if (!appended)
        rewriteFormulas([&](const QString &f) { return ShiftReferences(f, Axis::Columns, at, count); });
}

void FormulaEngine::removeColumns(int at, int count)
{
    if (at < 0 || at >= m_cols || count <= 0)
        return;
    count = qMin(count, m_cols - at);
    const std::vector<QString> old = texts();
    std::vector<QString> t;
    // Keeps every column outside at..at+count-1.
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
            if (c < at || c >= at + count)
                t.push_back(old[size_t(r * m_cols + c)]);
    reset(m_rows, m_cols - count, t);
    rewriteFormulas([&](const QString &f) { return ShiftReferences(f, Axis::Columns, at, -count); });
}

void FormulaEngine::permuteRows(const std::vector<int> &order)
{
    // A list of the wrong length leaves the sheet unchanged.
    if (int(order.size()) != m_rows)
        return;
    std::vector<int> newRowOfOld(size_t(m_rows), -1);
    for (int i = 0; i < m_rows; ++i) {
        const int old = order[size_t(i)];
        // A duplicate or out-of-range entry rejects the whole call before anything moves.
        if (old < 0 || old >= m_rows || newRowOfOld[size_t(old)] >= 0)
            return; // not a permutation
        newRowOfOld[size_t(old)] = i;
    }
    // Whole slots move, parsed formulas included. With order {2,0,1}, newRowOfOld is {1,2,0}, so a
    // reference to A3 (old row 2) becomes A1.
    std::vector<Slot> moved(m_slots.size());
    for (int i = 0; i < m_rows; ++i)
        for (int c = 0; c < m_cols; ++c)
            moved[size_t(i) * size_t(m_cols) + size_t(c)] = std::move(slot(order[size_t(i)], c));
    m_slots = std::move(moved);
    rewriteFormulas([&](const QString &f) { return MoveRows(f, newRowOfOld); });
}

} // namespace mirevo
