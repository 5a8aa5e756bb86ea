/*
 * Turns formula text into tokens and then into a tree of nodes. Tokenize scans past the leading
 * "=" for numbers, quoted strings, function names, cell references, "#REF!" and operators; the
 * list ends with an End token, or with the first Bad token, where scanning stops. Parse runs
 * Parser over the tokens by recursive descent from comparison down to primary. It appends nodes to
 * a flat array in which children come before their parents, records every referenced rectangle,
 * and caps tree depth and nesting. Any failure leaves a default ParsedFormula whose ok is false.
 * RefText writes a reference token back as text, for the engine's reference rewriting.
 */
#include "writing/table/FormulaSyntax.h"

#include <algorithm>
#include <cmath>

namespace mirevo::formula {

namespace {

// ASCII letters only.
bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}
bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// A run of identifier characters read as a reference: [$]letters[$]digits.
bool readRef(QStringView word, Token &t)
{
    int i = 0;
    const int n = int(word.size());
    t.absCol = i < n && word[i] == u'$';
    if (t.absCol)
        ++i;
    const int lettersAt = i;
    while (i < n && isLetter(word[i]))
        ++i;
    const int col = ColumnFromName(word.mid(lettersAt, i - lettersAt));
    // A negative column rejects the letters.
    if (col < 0)
        return false;
    t.absRow = i < n && word[i] == u'$';
    if (t.absRow)
        ++i;
    const int digitsAt = i;
    while (i < n && isDigit(word[i]))
        ++i;
    // Seven digits keep the row within int.
    if (i != n || i == digitsAt || i - digitsAt > 7)
        return false;
    const int row = word.mid(digitsAt).toInt();
    if (row < 1)
        return false;
    // Rows are written 1-based and stored 0-based, so "C3" stores row 2.
    t.ref = {row - 1, col};
    return true;
}

} // namespace

std::vector<Token> Tokenize(QStringView f)
{
    std::vector<Token> out;
    const int n = int(f.size());
    // The leading "=" is skipped; token starts are offsets into the whole text.
    int i = (n > 0 && f[0] == u'=') ? 1 : 0;
    auto push = [&](TokenKind kind, int start, int length) -> Token & {
        Token t;
        t.kind = kind;
        t.start = start;
        t.length = length;
        out.push_back(std::move(t));
        return out.back();
    };
    while (true) {
        while (i < n && f[i].isSpace())
            ++i;
        if (i >= n) {
            push(TokenKind::End, n, 0);
            return out;
        }
        const QChar c = f[i];
        const int start = i;
        if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(f[i + 1]))) {
            while (i < n && isDigit(f[i]))
                ++i;
            if (i < n && f[i] == u'.') {
                ++i;
                while (i < n && isDigit(f[i]))
                    ++i;
            }
            // An exponent is taken only when digits follow, so in "1e" the "e" is left for the
            // next token.
            if (i < n && (f[i] == u'e' || f[i] == u'E')) {
                int j = i + 1;
                if (j < n && (f[j] == u'+' || f[j] == u'-'))
                    ++j;
                if (j < n && isDigit(f[j])) {
                    while (j < n && isDigit(f[j]))
                        ++j;
                    i = j;
                }
            }
            bool ok = false;
            const double v = f.mid(start, i - start).toDouble(&ok);
            if (!ok || !std::isfinite(v)) {
                push(TokenKind::Bad, start, i - start);
                return out;
            }
            push(TokenKind::Number, start, i - start).number = v;
            continue;
        }
        if (c == u'"') {
            QString s;
            ++i;
            bool closed = false;
            while (i < n) {
                if (f[i] == u'"') {
                    // A doubled quote inside a string is one quote: "a""b" gives a"b.
                    if (i + 1 < n && f[i + 1] == u'"') {
                        s += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                s += f[i++];
            }
            // An unclosed string ends the list with Bad.
            if (!closed) {
                push(TokenKind::Bad, start, i - start);
                return out;
            }
            push(TokenKind::String, start, i - start).text = s;
            continue;
        }
        if (isLetter(c) || c == u'$') {
            // "_" and "." are consumed too, so such a word can only name a function; readRef
            // refuses it as a reference.
            while (i < n && (isLetter(f[i]) || isDigit(f[i]) || f[i] == u'$' || f[i] == u'_' || f[i] == u'.'))
                ++i;
            const QStringView word = f.mid(start, i - start);
            int k = i;
            while (k < n && f[k].isSpace())
                ++k;
            // A word starting with a letter and followed by "(" (blanks allowed) is a function
            // name, upper-cased so that sum( matches SUM.
            if (k < n && f[k] == u'(' && isLetter(c)) {
                push(TokenKind::Name, start, i - start).text = word.toString().toUpper();
                continue;
            }
            Token t;
            if (!readRef(word, t)) {
                push(TokenKind::Bad, start, i - start);
                return out;
            }
            t.kind = TokenKind::Ref;
            t.start = start;
            t.length = i - start;
            out.push_back(t);
            continue;
        }
        if (c == u'#') {
            // Only "#REF!", in any case, is accepted after "#"; it is what ShiftReferences writes
            // for deleted cells.
            if (f.mid(i, 5).compare(u"#REF!", Qt::CaseInsensitive) == 0) {
                i += 5;
                push(TokenKind::ErrorRef, start, 5);
                continue;
            }
            push(TokenKind::Bad, start, 1);
            return out;
        }
        // Single-character tokens; op resets i from start, so two-character operators consume both
        // characters.
        ++i;
        auto op = [&](Op o, int len) {
            i = start + len;
            push(TokenKind::Op, start, len).op = o;
        };
        switch (c.unicode()) {
        case u'(': push(TokenKind::LParen, start, 1); break;
        case u')': push(TokenKind::RParen, start, 1); break;
        case u',': push(TokenKind::Comma, start, 1); break;
        case u':': push(TokenKind::Colon, start, 1); break;
        case u'+': op(Op::Add, 1); break;
        // "-" is always Sub here; Parser::unary turns a leading one into Neg.
        case u'-': op(Op::Sub, 1); break;
        case u'*': op(Op::Mul, 1); break;
        case u'/': op(Op::Div, 1); break;
        case u'^': op(Op::Pow, 1); break;
        case u'&': op(Op::Concat, 1); break;
        case u'=': op(Op::Eq, 1); break;
        case u'<':
            if (i < n && f[i] == u'>')
                op(Op::Ne, 2);
            else if (i < n && f[i] == u'=')
                op(Op::Le, 2);
            else
                op(Op::Lt, 1);
            break;
        case u'>':
            if (i < n && f[i] == u'=')
                op(Op::Ge, 2);
            else
                op(Op::Gt, 1);
            break;
        default:
            push(TokenKind::Bad, start, 1);
            return out;
        }
    }
}

// The inverse of readRef: "$" markers are kept and the row goes back to 1-based.
QString RefText(const Token &t)
{
    QString s;
    if (t.absCol)
        s += u'$';
    s += ColumnName(t.ref.col);
    if (t.absRow)
        s += u'$';
    s += QString::number(t.ref.row + 1);
    return s;
}

namespace {

// Recursive-descent parser writing into out; each rule returns a node index, or -1 after setting
// failed. The token list always ends with End or Bad, which are never consumed, so peek() stays in
// bounds.
struct Parser {
    const std::vector<Token> &tokens;
    ParsedFormula &out;
    // Parallel to out.nodes. A node's depth is one more than its deepest child, and add refuses
    // any beyond MaxDepth.
    std::vector<int> depth; // tree depth per node
    size_t pos = 0;
    bool failed = false;

    const Token &peek() const { return tokens[pos]; }
    bool peekOp(Op o) const { return peek().kind == TokenKind::Op && peek().op == o; }

    int fail()
    {
        failed = true;
        return -1;
    }

    int add(Node node, int d)
    {
        if (d > MaxDepth)
            return fail();
        out.nodes.push_back(std::move(node));
        depth.push_back(d);
        return int(out.nodes.size()) - 1;
    }

    int binary(Op op, int a, int b)
    {
        // A failed operand fails the whole expression.
        if (a < 0 || b < 0)
            return fail();
        Node n;
        n.kind = Node::Binary;
        n.op = op;
        n.a = a;
        n.b = b;
        return add(n, 1 + qMax(depth[size_t(a)], depth[size_t(b)]));
    }

    // Left-associative for every level, power included: 1-2-3 is (1-2)-3 = -4 and 2^3^2 is (2^3)^2
    // = 64.
    template <typename Next> int chain(Next next, std::initializer_list<Op> ops)
    {
        int left = next();
        while (!failed) {
            bool matched = false;
            for (Op o : ops) {
                if (peekOp(o)) {
                    ++pos;
                    left = binary(o, left, next());
                    matched = true;
                    break;
                }
            }
            if (!matched)
                break;
        }
        // A failure within the loop discards left.
        return failed ? -1 : left;
    }

    int comparison()
    {
        return chain([this] { return concat(); }, {Op::Eq, Op::Ne, Op::Lt, Op::Gt, Op::Le, Op::Ge});
    }
    int concat() { return chain([this] { return additive(); }, {Op::Concat}); }
    int additive() { return chain([this] { return term(); }, {Op::Add, Op::Sub}); }
    int term() { return chain([this] { return power(); }, {Op::Mul, Op::Div}); }
    int power() { return chain([this] { return unary(); }, {Op::Pow}); }

    // Counts the recursions that nest ("-", "(" and arguments) so that no
    // input runs the parser deep into the stack.
    struct Nesting {
        Parser &p;
        explicit Nesting(Parser &parser) : p(parser) { ++p.active; }
        ~Nesting() { --p.active; }
        bool tooDeep() const { return p.active > MaxDepth; }
    };
    int active = 0;

    int unary()
    {
        // Signs bind tighter than "^" because power() calls unary(): -2^2 is (-2)^2 = 4.
        if (peekOp(Op::Sub) || peekOp(Op::Add)) {
            const Op op = peek().op == Op::Sub ? Op::Neg : Op::Plus;
            ++pos;
            Nesting nest(*this);
            const int a = nest.tooDeep() ? fail() : unary();
            if (a < 0)
                return fail();
            Node n;
            n.kind = Node::Unary;
            n.op = op;
            n.a = a;
            return add(n, 1 + depth[size_t(a)]);
        }
        return primary();
    }

    int primary()
    {
        const Token &t = peek();
        switch (t.kind) {
        case TokenKind::Number: {
            ++pos;
            Node n;
            n.kind = Node::Number;
            n.number = t.number;
            return add(n, 1);
        }
        case TokenKind::String: {
            ++pos;
            Node n;
            n.kind = Node::String;
            n.text = t.text;
            return add(n, 1);
        }
        case TokenKind::ErrorRef: {
            ++pos;
            Node n;
            n.kind = Node::ErrorRef;
            return add(n, 1);
        }
        case TokenKind::Ref: {
            ++pos;
            Node n;
            n.kind = Node::Ref;
            n.range = CellRect::single(t.ref.row, t.ref.col);
            // A reference, a colon and a reference make one Range, normalised so top-left is the
            // smaller row and column whichever end was written first.
            if (peek().kind == TokenKind::Colon) {
                ++pos;
                const Token &end = peek();
                if (end.kind != TokenKind::Ref)
                    return fail();
                ++pos;
                n.kind = Node::Range;
                n.range = CellRect{qMin(t.ref.row, end.ref.row), qMin(t.ref.col, end.ref.col),
                                   qMax(t.ref.row, end.ref.row), qMax(t.ref.col, end.ref.col)};
            }
            // Ranges and single references alike are recorded for the dependency graph in
            // buildOrder.
            out.references.push_back(n.range);
            return add(n, 1);
        }
        case TokenKind::LParen: {
            ++pos;
            const int inner = nested();
            if (inner < 0 || peek().kind != TokenKind::RParen)
                return fail();
            ++pos;
            // Parentheses add no node; the inner expression's index is returned as it is.
            return inner;
        }
        case TokenKind::Name:
            return call();
        default:
            return fail();
        }
    }

    // A parenthesised expression or an argument.
    int nested()
    {
        Nesting nest(*this);
        return nest.tooDeep() ? fail() : comparison();
    }

    int call()
    {
        // Name, function and allowed argument counts. An empty list like SUM() parses and is then
        // refused by minArgs.
        static const struct {
            const char16_t *name;
            Fn fn;
            int minArgs;
            int maxArgs;
        } functions[] = {
            {u"SUM", Fn::Sum, 1, 255},         {u"AVERAGE", Fn::Average, 1, 255}, {u"MIN", Fn::Min, 1, 255},
            {u"MAX", Fn::Max, 1, 255},         {u"COUNT", Fn::Count, 1, 255},     {u"IF", Fn::If, 2, 3},
            {u"ROUND", Fn::Round, 1, 2},       {u"ABS", Fn::Abs, 1, 1},
        };
        const Token &t = peek();
        const auto *found = std::find_if(std::begin(functions), std::end(functions),
                                         [&](const auto &f) { return t.text == QStringView(f.name); });
        if (found == std::end(functions))
            return fail();
        ++pos;
        if (peek().kind != TokenKind::LParen)
            return fail();
        ++pos;
        std::vector<int> args;
        if (peek().kind != TokenKind::RParen) {
            while (true) {
                // Each argument is a full comparison counted by Nesting.
                const int a = nested();
                if (a < 0)
                    return fail();
                args.push_back(a);
                if (peek().kind == TokenKind::Comma) {
                    ++pos;
                    continue;
                }
                break;
            }
        }
        if (peek().kind != TokenKind::RParen)
            return fail();
        ++pos;
        if (int(args.size()) < found->minArgs || int(args.size()) > found->maxArgs)
            return fail();
        Node n;
        n.kind = Node::Call;
        n.fn = found->fn;
        // Arguments are stored together in out.args, so evaluate reads them from argFirst.
        n.argFirst = int(out.args.size());
        n.argCount = int(args.size());
        int d = 0;
        for (int a : args) {
            out.args.push_back(a);
            d = qMax(d, depth[size_t(a)]);
        }
        return add(n, d + 1);
    }
};

} // namespace

ParsedFormula Parse(QStringView formula)
{
    ParsedFormula out;
    // Text without a leading "=" gives a default formula with ok false.
    if (formula.isEmpty() || formula[0] != u'=')
        return out;
    const std::vector<Token> tokens = Tokenize(formula);
    Parser p{tokens, out, {}};
    const int root = p.comparison();
    // The whole input must be consumed; "=1 2" fails at the second number.
    if (p.failed || root < 0 || p.peek().kind != TokenKind::End) {
        // Resetting drops partial nodes and references, so a failed formula adds no edges to the
        // dependency graph.
        out = ParsedFormula();
        return out;
    }
    out.root = root;
    out.ok = true;
    return out;
}

} // namespace mirevo::formula
