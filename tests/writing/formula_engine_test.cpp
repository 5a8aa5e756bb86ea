// The table grid's formulas: evaluation, recalculation order, cycles, and
// references kept in step when rows and columns move.
#include "writing/table/FormulaEngine.h"

#include "writing/WritingTestSupport.h"

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// A1..A3 = 2, 3, 4; B1 = "x"; B2 empty; B3 = "7" typed; C1 = =A1*10;
// AA1 = 5 (a column past Z). 30 rows, 28 columns.
FormulaEngine sampleSheet()
{
    FormulaEngine s(30, 28);
    s.setText(0, 0, "2");
    s.setText(1, 0, "3");
    s.setText(2, 0, "4");
    s.setText(0, 1, "x");
    s.setText(2, 1, " 7 ");
    s.setText(0, 2, "=A1*10");
    s.setText(0, 26, "5");
    return s;
}

QString evaluate(const QString &formula)
{
    FormulaEngine s = sampleSheet();
    s.setText(10, 10, formula);
    s.recalculate();
    return s.displayText(10, 10);
}

struct EvalCase {
    const char *formula;
    const char *shown;
};

} // namespace

TEST(FormulaEngineEvaluate, TableOfFormulas)
{
    const EvalCase cases[] = {
        // precedence and unary minus
        {"=1+2*3", "7.00"},
        {"=(1+2)*3", "9.00"},
        {"=2^3^2", "64.00"},      // left to right, as spreadsheets do
        {"=-2^2", "4.00"},        // the sign binds first
        {"=2*-3", "-6.00"},
        {"=--A1", "2.00"},
        {"=-A1+10", "8.00"},
        {"=10/4", "2.50"},
        {"=10-2-3", "5.00"},
        {"=1e3", "1000.00"},
        {"=.5*4", "2.00"},
        {"=0*-1", "0.00"},        // no "-0.00"
        // references, $ marks, case, columns past Z
        {"=A1+A2", "5.00"},
        {"=$A$1+A$2+$A3", "9.00"},
        {"=a1*c1", "40.00"},
        {"=AA1*2", "10.00"},
        {"=B2", "0.00"},          // an empty cell is 0
        {"=B3+1", "8.00"},        // a typed number with blanks
        // functions
        {"=SUM(A1:A3)", "9.00"},
        {"=SUM(A3:A1)", "9.00"},
        {"=SUM(A1:A3,10,C1)", "39.00"},
        {"=SUM(A1:B3)", "16.00"}, // texts and empty cells of a range are passed over
        {"=sum(A1)", "2.00"},
        {"=AVERAGE(A1:A3)", "3.00"},
        {"=MIN(A1:A3)", "2.00"},
        {"=MAX(A1:A3,-1)", "4.00"},
        {"=MIN(B1:B2)", "0.00"},
        {"=COUNT(A1:B3)", "4.00"},
        {"=COUNT(1,\"x\",\"2\")", "2.00"},
        {"=IF(A1>1,\"big\",\"small\")", "big"},
        {"=IF(A1>5,\"big\",\"small\")", "small"},
        {"=IF(A1>5,1)", "FALSE"},
        {"=IF(B2,1,2)", "2.00"},
        {"=ROUND(2.345,2)", "2.35"},
        {"=ROUND(-2.5)", "-3.00"},
        {"=ROUND(1234,-2)", "1200.00"},
        {"=ABS(-3.5)", "3.50"},
        {"=ABS(A1-A3)", "2.00"},
        // strings and &
        {"=\"a\"&\"b\"", "ab"},
        {"=A1&B1", "2x"},
        {"=\"say \"\"hi\"\"\"", "say \"hi\""},
        {"=1/4&\"\"", "0.25"},
        // comparisons
        {"=A1=2", "TRUE"},
        {"=A1<>2", "FALSE"},
        {"=\"abc\"=\"ABC\"", "TRUE"},
        {"=B1>A3", "TRUE"},       // a text sorts after any number
        {"=2<=2", "TRUE"},
        {"=3>=4", "FALSE"},
        {"=1+1=2", "TRUE"},       // comparison binds last
        {"=B2=0", "TRUE"},
        {"=B2=\"\"", "TRUE"},
        // errors: division by zero, bad references, bad formulas
        {"=1/0", "Error"},
        {"=A1/B2", "Error"},
        {"=AVERAGE(B1:B2)", "Error"},
        {"=B1+1", "Error"},       // a text that is no number
        {"=SUM(\"x\")", "Error"},
        {"=IF(\"maybe\",1,2)", "Error"},
        {"=A1:A3", "Error"},      // a range where one value is wanted
        {"=Z99", "Error"},        // outside the grid
        {"=SUM(A1:A99)", "Error"},
        {"=A0", "Error"},
        {"=ZZZZ1", "Error"},
        {"=#REF!+1", "Error"},
        {"=SUM(", "Error"},
        {"=1+", "Error"},
        {"=(1", "Error"},
        {"=1)", "Error"},
        {"=1 2", "Error"},
        {"=FOO(1)", "Error"},
        {"=ABS(1,2)", "Error"},
        {"=IF(1)", "Error"},
        {"=\"open", "Error"},
        {"=", "Error"},
        {"=10^400", "Error"},     // too large for a number
        {"=1e999", "Error"},
        {"=A1 ?", "Error"},
    };
    for (const EvalCase &c : cases)
        EXPECT_EQ(evaluate(QString::fromUtf8(c.formula)), QString::fromUtf8(c.shown)) << c.formula;
}

TEST(FormulaEngineEvaluate, TypedTextsShowAsTyped)
{
    FormulaEngine s(2, 2);
    s.setText(0, 0, "12.50");
    s.setText(0, 1, "1e3");
    s.setText(1, 0, "=SUM(A1:B1)");
    s.setText(1, 1, "inf");
    s.recalculate();
    EXPECT_EQ(s.displayText(0, 0), "12.50");
    EXPECT_EQ(s.displayText(0, 1), "1e3");
    EXPECT_EQ(s.displayText(1, 0), "1012.50");
    EXPECT_EQ(s.value(1, 1).type, FormulaValue::Text); // "inf" is no number
}

TEST(FormulaEngineEvaluate, NestingDeeperThanTheLimitIsAnErrorNotACrash)
{
    FormulaEngine s(1, 3);
    s.setText(0, 0, "=" + QString(5000, u'(') + "1" + QString(5000, u')'));
    s.setText(0, 1, "=" + QString(5000, u'-') + "1");
    QString chain = "=1";
    for (int i = 0; i < 5000; ++i)
        chain += "+1";
    s.setText(0, 2, chain);
    s.recalculate();
    EXPECT_EQ(s.displayText(0, 0), "Error");
    EXPECT_EQ(s.displayText(0, 1), "Error");
    EXPECT_EQ(s.displayText(0, 2), "Error");
    s.setText(0, 0, "=" + QString(50, u'(') + "1" + QString(50, u')'));
    s.recalculate();
    EXPECT_EQ(s.displayText(0, 0), "1.00");
}

TEST(FormulaEngineRecalc, DependenciesFirstWhateverTheirPlace)
{
    FormulaEngine s(4, 2);
    s.setText(0, 0, "=A2+1");
    s.setText(1, 0, "=A3+1");
    s.setText(2, 0, "=SUM(B1:B4)");
    s.setText(3, 1, "5");
    s.recalculate();
    EXPECT_EQ(s.displayText(0, 0), "7.00");
    s.setText(3, 1, "10");
    s.recalculate();
    EXPECT_EQ(s.displayText(0, 0), "12.00");
    EXPECT_EQ(s.displayText(2, 0), "10.00");
}

TEST(FormulaEngineRecalc, CyclesAreErrorsAndSoIsWhatReadsThem)
{
    FormulaEngine s(4, 4);
    s.setText(0, 0, "=B1");
    s.setText(0, 1, "=A1");
    s.setText(0, 2, "=A1+1");      // reads the cycle
    s.setText(1, 0, "=A2+1");      // reads itself
    s.setText(2, 0, "=SUM(A3:B3)"); // its own range
    s.setText(3, 0, "4");
    s.setText(3, 1, "=A4*2");       // untouched by the cycles
    s.recalculate();
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}})
        EXPECT_EQ(s.displayText(r, c), "Error") << r << "," << c;
    EXPECT_EQ(s.displayText(3, 1), "8.00");
    // Breaking the cycle brings the values back.
    s.setText(0, 1, "3");
    s.recalculate();
    EXPECT_EQ(s.displayText(0, 0), "3.00");
    EXPECT_EQ(s.displayText(0, 2), "4.00");
}

TEST(FormulaEngineRecalc, LongChainNeedsNoDeepRecursion)
{
    const int n = 20000;
    FormulaEngine s(n, 1);
    s.setText(0, 0, "1");
    for (int r = 1; r < n; ++r)
        s.setText(r, 0, QStringLiteral("=A%1+1").arg(r));
    s.recalculate();
    EXPECT_EQ(s.displayText(n - 1, 0), QString::number(n) + ".00");
}

namespace {
struct ShiftCase {
    const char *formula;
    FormulaEngine::Axis axis;
    int at;
    int delta;
    const char *expected;
};
} // namespace

TEST(FormulaEngineReferences, ShiftedForInsertedAndDeletedLines)
{
    using A = FormulaEngine::Axis;
    const ShiftCase cases[] = {
        {"=A1+A5", A::Rows, 2, 1, "=A1+A6"},
        {"=SUM(A1:A5)", A::Rows, 2, 2, "=SUM(A1:A7)"},   // inside: the range grows
        {"=SUM(A1:A5)", A::Rows, 0, 1, "=SUM(A2:A6)"},
        {"=SUM(A1:A5)", A::Rows, 5, 1, "=SUM(A1:A5)"},   // below: nothing moves
        {"=SUM(A5:A1)", A::Rows, 0, 1, "=SUM(A6:A2)"},   // ends keep their order
        {"=A3*2", A::Rows, 2, -1, "=#REF!*2"},
        {"=A4*2", A::Rows, 2, -1, "=A3*2"},
        {"=SUM(A1:A5)", A::Rows, 1, -2, "=SUM(A1:A3)"},
        {"=SUM(A1:A5)", A::Rows, 4, -1, "=SUM(A1:A4)"},
        {"=SUM(A1:A5)", A::Rows, 0, -1, "=SUM(A1:A4)"},
        {"=SUM(A2:A3)", A::Rows, 1, -2, "=SUM(#REF!)"},
        {"=$B$2+b3", A::Columns, 1, 1, "=$C$2+C3"},
        {"=Z1+Y1", A::Columns, 25, 1, "=AA1+Y1"},
        {"=A1+C1", A::Columns, 1, -1, "=A1+B1"},
        {"=B1", A::Columns, 1, -1, "=#REF!"},
        {"=SUM(A1:C1)", A::Columns, 1, -1, "=SUM(A1:B1)"},
        {"= A1 + \"A1\"", A::Rows, 0, 1, "= A2 + \"A1\""}, // texts and blanks stay
        {"=SUM(A1 : A2)", A::Rows, 0, 1, "=SUM(A2:A3)"},
        {"A1", A::Rows, 0, 1, "A1"},                       // not a formula
        {"=A1+", A::Rows, 0, 1, "=A2+"},                   // kept in step even when broken
    };
    for (const ShiftCase &c : cases)
        EXPECT_EQ(FormulaEngine::ShiftReferences(c.formula, c.axis, c.at, c.delta), QString(c.expected)) << c.formula;
}

TEST(FormulaEngineReferences, SheetLinesFollowInsertsAndDeletes)
{
    FormulaEngine s(5, 3);
    s.setText(0, 0, "1");
    s.setText(1, 0, "2");
    s.setText(2, 0, "3");
    s.setText(3, 0, "=SUM(A1:A3)");
    s.setText(3, 1, "=A2*10");
    s.setText(4, 2, "=A1+B4");
    s.recalculate();

    s.insertRows(1, 1);
    s.recalculate();
    EXPECT_EQ(s.text(4, 0), "=SUM(A1:A4)");
    EXPECT_EQ(s.text(4, 1), "=A3*10");
    EXPECT_EQ(s.displayText(4, 0), "6.00");
    EXPECT_EQ(s.displayText(5, 2), "21.00");

    s.removeRows(2, 1); // the row of A2's value: B5 loses its cell
    s.recalculate();
    EXPECT_EQ(s.text(3, 0), "=SUM(A1:A3)");
    EXPECT_EQ(s.text(3, 1), "=#REF!*10");
    EXPECT_EQ(s.displayText(3, 1), "Error");
    EXPECT_EQ(s.displayText(3, 0), "4.00");

    s.insertColumns(0, 1);
    s.recalculate();
    EXPECT_EQ(s.text(3, 1), "=SUM(B1:B3)");
    EXPECT_EQ(s.text(4, 3), "=B1+C4");
    s.removeColumns(2, 1);
    s.recalculate();
    EXPECT_EQ(s.text(4, 2), "=B1+#REF!");
    EXPECT_EQ(s.displayText(4, 2), "Error");
}

TEST(FormulaEngineReferences, AppendingLinesLeavesReferencesBeyondTheGrid)
{
    FormulaEngine s(2, 2);
    s.setText(0, 0, "=A3");
    s.insertRows(2, 1);
    s.setText(2, 0, "9");
    s.recalculate();
    EXPECT_EQ(s.text(0, 0), "=A3");
    EXPECT_EQ(s.displayText(0, 0), "9.00");
}

TEST(FormulaEngineReferences, FormulasMoveWithTheirRowsWhenSorted)
{
    FormulaEngine s(4, 4);
    const char *rows[4][4] = {
        {"pear", "3", "=B1*2", "=SUM(B1:C1)"},
        {"apple", "1", "=B2*2", "=SUM(B2:C2)"},
        {"fig", "2", "=B3*2", "=B1"},      // reads another row's cell
        {"total", "", "=SUM(C1:C3)", ""},  // a range over several rows stays
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s.setText(r, c, rows[r][c]);
    s.permuteRows({1, 2, 0, 3}); // apple, fig, pear, total
    s.recalculate();
    EXPECT_EQ(s.text(0, 0), "apple");
    EXPECT_EQ(s.text(0, 2), "=B1*2");
    EXPECT_EQ(s.text(0, 3), "=SUM(B1:C1)");
    EXPECT_EQ(s.text(2, 2), "=B3*2");
    EXPECT_EQ(s.displayText(2, 2), "6.00");
    EXPECT_EQ(s.text(1, 3), "=B3"); // pear's B moved to row 3
    EXPECT_EQ(s.displayText(1, 3), "3.00");
    EXPECT_EQ(s.text(3, 2), "=SUM(C1:C3)");
    EXPECT_EQ(s.displayText(3, 2), "12.00");
}
