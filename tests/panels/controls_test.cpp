/*
 * Drives the integer spin, decimal spin and line edit controls with real key, mouse, wheel and
 * focus events and counts their OnChange signals, to pin down when a change is reported. Bench
 * places a control beside a plain QLineEdit in an active window, so enter and leave move real
 * focus between the two. Its spy is created only after the initial focus is set. Each table case
 * builds a fresh Bench, sets range and start value, clears the spy so setup is not counted, runs
 * its steps and compares the count.
 */
#include "panels/controls/QWDecimalSpinEdit.h"
#include "panels/controls/QWEdit.h"
#include "panels/controls/QWSpinEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <functional>

using namespace mirevo;

namespace {

// A window holding the control under test and a second field to move the
// focus to, so that leaving the control is a real focus change.
template <class Control>
struct Bench {
    QWidget window;
    // The layout built in the constructor reparents control and other into window, which then owns
    // and deletes them.
    Control *control = new Control;
    QLineEdit *other = new QLineEdit;
    std::unique_ptr<QSignalSpy> spy;

    Bench()
    {
        auto *lay = new QHBoxLayout(&window);
        lay->addWidget(control);
        lay->addWidget(other);
        window.show();
        window.activateWindow();
        // Key and focus events only arrive once the window is active, so the constructor waits for
        // that before moving focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        // Created last, so the focus change to other is not counted; the test cases still clear it
        // after setting their start value.
        spy = std::make_unique<QSignalSpy>(control, &Control::OnChange);
    }
    void enter() { control->setFocus(); }
    void leave() { other->setFocus(); }
    void type(const char *text)
    {
        enter();
        // Ctrl+A selects the current text, so the typed characters replace it instead of being
        // added to it.
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(control, QString::fromLatin1(text));
    }
    void key(Qt::Key k) { QTest::keyClick(control, k); }
    int fired() const { return int(spy->count()); }
};

// Asks the widget's style where it draws the up arrow, so the click case hits the button whatever
// style is in use; both step directions are marked enabled so the button is laid out as active.
QRect upButton(QAbstractSpinBox *box)
{
    QStyleOptionSpinBox opt;
    opt.initFrom(box);
    opt.subControls = QStyle::SC_SpinBoxUp;
    opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    opt.frame = true;
    return box->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, box);
}

template <class Control>
struct Sequence {
    // name labels the case in failure traces, run performs its steps on a fresh Bench, and
    // expected is the OnChange count it must produce.
    const char *name;
    std::function<void(Bench<Control> &)> run;
    int expected;
};

} // namespace

TEST(QWSpinEdit, ReportsOnlyWhenTheUserIsDone)
{
    using B = Bench<TQWSpinEdit>;
    // For the integer spin, Enter reports even without typing, and a program setValue reports only
    // when the value really changes; typing alone reports nothing until Enter or leaving, and
    // Enter followed by leaving still reports once.
    const Sequence<TQWSpinEdit> cases[] = {
        {"typing", [](B &b) { b.type("12"); }, 0},
        {"typing then Enter", [](B &b) { b.type("12"); b.key(Qt::Key_Return); }, 1},
        {"typing then leaving", [](B &b) { b.type("12"); b.leave(); }, 1},
        {"typing, Enter, leaving", [](B &b) { b.type("12"); b.key(Qt::Key_Enter); b.leave(); }, 1},
        {"entering and leaving", [](B &b) { b.enter(); b.leave(); }, 0},
        {"Enter without typing", [](B &b) { b.enter(); b.key(Qt::Key_Return); }, 1},
        {"spin button click", [](B &b) { QTest::mouseClick(b.control, Qt::LeftButton, {}, upButton(b.control).center()); }, 1},
        {"arrow key step", [](B &b) { b.enter(); b.key(Qt::Key_Up); }, 1},
        {"program sets a value", [](B &b) { b.control->setValue(30); }, 1},
        {"program sets the same value", [](B &b) { b.control->setValue(b.control->value()); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        B b;
        b.control->setRange(4, 100);
        b.control->setValue(10);
        // Drops the signals caused by setRange and setValue so only the case's own steps are
        // measured.
        b.spy->clear();
        c.run(b);
        EXPECT_EQ(b.fired(), c.expected);
    }
}

TEST(QWSpinEdit, ReportedValueIsTheTypedOne)
{
    Bench<TQWSpinEdit> b;
    b.control->setRange(4, 100);
    int seen = -1;
    QObject::connect(b.control, &TQWSpinEdit::OnChange, [&] { seen = b.control->value(); });
    b.enter();
    b.control->selectAll();
    QTest::keyClicks(b.control, QStringLiteral("42"));
    // While typing nothing is reported, so seen keeps its -1 marker; the typed 42 only arrives
    // when focus leaves.
    EXPECT_EQ(seen, -1);
    b.leave();
    EXPECT_EQ(seen, 42);
}

TEST(QWDecimalSpinEdit, ReportsOnlyChangedTextOnEnterAndLeaving)
{
    using B = Bench<TQWDecimalSpinEdit>;
    // Unlike the integer spin, Enter with unchanged text, a program setValue and the wheel report
    // nothing here, and a second Enter or a later leave after one change adds no further report.
    const Sequence<TQWDecimalSpinEdit> cases[] = {
        {"typing", [](B &b) { b.type("5"); }, 0},
        {"typing then Enter", [](B &b) { b.type("5"); b.key(Qt::Key_Return); }, 1},
        {"typing then leaving", [](B &b) { b.type("5"); b.leave(); }, 1},
        {"typing, Enter, Enter, leaving",
         [](B &b) { b.type("5"); b.key(Qt::Key_Return); b.key(Qt::Key_Return); b.leave(); }, 1},
        {"Enter without a change", [](B &b) { b.enter(); b.key(Qt::Key_Return); }, 0},
        {"leaving twice without a change", [](B &b) { b.enter(); b.leave(); b.enter(); b.leave(); }, 0},
        {"typing, leaving, entering, leaving", [](B &b) { b.type("5"); b.leave(); b.enter(); b.leave(); }, 1},
        {"spin button click", [](B &b) { QTest::mouseClick(b.control, Qt::LeftButton, {}, upButton(b.control).center()); }, 1},
        {"program sets a value", [](B &b) { b.control->setValue(7); }, 0},
        {"wheel", [](B &b) {
             // An upward wheel notch of 120 sent straight to the control; the checks expect no
             // report and the value still at 2.
             QWheelEvent w(QPointF(5, 5), b.control->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120), Qt::NoButton, {},
                           Qt::NoScrollPhase, false);
             QApplication::sendEvent(b.control, &w);
         }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        B b;
        b.control->setRange(0, 50);
        b.control->setValue(2);
        b.spy->clear();
        c.run(b);
        EXPECT_EQ(b.fired(), c.expected);
        // Only the wheel case checks the value, since the other cases are expected to change it.
        if (std::string(c.name) == "wheel") {
            EXPECT_EQ(b.control->value(), 2);
        }
    }
}

TEST(QWDecimalSpinEdit, AutoBelowZeroAndUnitWord)
{
    Bench<TQWDecimalSpinEdit> b;
    // A minimum of -1 with UseAuto on lets the value step below zero, where the text shows Auto
    // instead of a number.
    b.control->setRange(-1, 20);
    b.control->setUseAuto(true);
    b.control->setDisplayUnit(QStringLiteral("pt"));
    b.control->setValue(0);
    // Without focus the unit word follows the number; once focused the text is the bare number for
    // editing.
    EXPECT_EQ(b.control->text(), QStringLiteral("0.00 pt"));
    b.enter();
    EXPECT_EQ(b.control->text(), QStringLiteral("0.00"));
    b.spy->clear();

    // One step down from 0.00 reaches Auto and reports once; a further step down reports nothing,
    // and a step up returns to 0.00 and reports again.
    b.control->stepBy(-1);
    EXPECT_EQ(b.control->text(), QStringLiteral("Auto"));
    EXPECT_EQ(b.fired(), 1);
    b.control->stepBy(-1);
    EXPECT_EQ(b.fired(), 1);
    b.control->stepBy(1);
    EXPECT_EQ(b.control->value(), 0.0);
    EXPECT_EQ(b.control->text(), QStringLiteral("0.00"));
    EXPECT_EQ(b.fired(), 2);

    b.control->selectAll();
    QTest::keyClicks(b.control, QStringLiteral("12.5"));
    // Enter takes the typed 12.5 and reports it; leaving afterwards with the same text reports
    // nothing and brings back the unit with two decimals.
    b.key(Qt::Key_Return);
    EXPECT_EQ(b.control->value(), 12.5);
    EXPECT_EQ(b.fired(), 3);
    b.leave();
    EXPECT_EQ(b.fired(), 3);
    EXPECT_EQ(b.control->text(), QStringLiteral("12.50 pt"));
}

TEST(QWEdit, ReportsOnEnterOrLeavingAfterTyping)
{
    using B = Bench<TQWEdit>;
    // For the text edit only typed text counts: cursor keys, entering and leaving, or setText from
    // the program report nothing.
    const Sequence<TQWEdit> cases[] = {
        {"typing", [](B &b) { b.type("abc"); }, 0},
        {"typing then Enter", [](B &b) { b.type("abc"); b.key(Qt::Key_Return); }, 1},
        {"typing then leaving", [](B &b) { b.type("abc"); b.leave(); }, 1},
        {"typing, Enter, leaving", [](B &b) { b.type("abc"); b.key(Qt::Key_Enter); b.leave(); }, 1},
        {"entering and leaving", [](B &b) { b.enter(); b.leave(); }, 0},
        {"arrow keys then leaving", [](B &b) { b.enter(); b.key(Qt::Key_Left); b.leave(); }, 0},
        {"program sets the text", [](B &b) { b.control->setText(QStringLiteral("x")); b.enter(); b.leave(); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        B b;
        c.run(b);
        EXPECT_EQ(b.fired(), c.expected);
    }
}
