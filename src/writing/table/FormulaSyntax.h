#pragma once
// Tokens and syntax tree of the table grid's formulas.
//
// Grammar (a formula is the text of a cell that starts with "="):
//
//   formula    := "=" comparison END
//   comparison := concat { ("=" | "<>" | "<" | ">" | "<=" | ">=") concat }
//   concat     := additive { "&" additive }
//   additive   := term { ("+" | "-") term }
//   term       := power { ("*" | "/") power }
//   power      := unary { "^" unary }                 left to right
//   unary      := ("-" | "+") unary | primary         so -2^2 is 4
//   primary    := NUMBER | STRING | "#REF!"
//              |  REF [ ":" REF ]                     a cell or a range
//              |  NAME "(" [ comparison { "," comparison } ] ")"
//              |  "(" comparison ")"
//
//   NUMBER := digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ]  (or "." digits ...)
//   STRING := '"' { any character but '"' | '""' } '"'   ("" is one quote)
//   REF    := [ "$" ] 1-3 letters [ "$" ] 1-7 digits      (A1, $B$2, aa10)
//   NAME   := letters, digits, "_" and "." starting with a letter, before "("
//            SUM AVERAGE MIN MAX COUNT IF ROUND ABS, in any case
//
// Blanks between tokens are ignored. "#REF!" stands where a reference
// pointed at cells that were deleted; it evaluates to an error. A tree
// deeper than MaxDepth is refused, so evaluating it cannot run out of
// stack.

#include "writing/table/CellAddress.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace mirevo::formula {

enum class TokenKind : quint8 {
    Number, String, Ref, Colon, Name, LParen, RParen, Comma, Op, ErrorRef, End, Bad
};

enum class Op : quint8 {
    Add, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Gt, Le, Ge, Neg, Plus
};

enum class Fn : quint8 { Sum, Average, Min, Max, Count, If, Round, Abs };

struct Token {
    TokenKind kind = TokenKind::Bad;
    int start = 0;  // position in the formula text
    int length = 0;
    double number = 0;
    QString text;   // string contents, or the upper-case name
    CellRef ref;
    bool absRow = false;
    bool absCol = false;
    Op op = Op::Add;
};

// Tokens of `formula` after its leading "=" (positions count from the
// start of `formula`); the last token is End, or Bad where the text stops
// making sense.
std::vector<Token> Tokenize(QStringView formula);
// The text of a reference token as it would be written: $ marks kept.
QString RefText(const Token &ref);

struct Node {
    enum Kind : quint8 { Number, String, Ref, Range, Unary, Binary, Call, ErrorRef };
    Kind kind = Number;
    Op op = Op::Add;
    Fn fn = Fn::Sum;
    double number = 0;
    int a = -1, b = -1;            // operands (node indexes)
    int argFirst = 0, argCount = 0; // Call: slice of ParsedFormula::args
    CellRect range;                 // Ref (one cell) and Range
    QString text;                   // String
};

struct ParsedFormula {
    bool ok = false;
    std::vector<Node> nodes;
    std::vector<int> args;
    int root = -1;
    // Every cell and range the formula reads, as written.
    std::vector<CellRect> references;
};

constexpr int MaxDepth = 200;

// Parses a cell text starting with "="; ok is false for anything else or
// for text the grammar does not accept.
ParsedFormula Parse(QStringView formula);

} // namespace mirevo::formula
