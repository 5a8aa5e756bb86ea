/*
 * Tests the task-dialog helpers built on QMessageBox, along with the command-line accessors.
 * CreateTaskDialog maps the Td icon and button flags onto a message box, TaskDialogResultOf turns
 * the clicked button into a result number, and TaskDialogOrMessage shows the box modally and
 * returns the answer. Because a modal box blocks the test, each modal test answers it from a
 * single-shot timer that fires inside the box's own event loop.
 */
#include "services/CommandLine.h"
#include "services/TaskDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <memory>

using namespace mirevo;

TEST(TaskDialog, ShowsTitleInstructionAndContentWithTheRightIcon)
{
    // An icon value outside the Td set, such as 0, gives a box without an icon.
    const std::pair<int, QMessageBox::Icon> icons[] = {
        {TdIconInformation, QMessageBox::Information}, {TdIconWarning, QMessageBox::Warning},
        {TdIconError, QMessageBox::Critical},          {TdIconQuestion, QMessageBox::Question},
        {0, QMessageBox::NoIcon},
    };
    for (const auto &[icon, expected] : icons) {
        std::unique_ptr<QMessageBox> box(CreateTaskDialog(nullptr, QStringLiteral("Save Changes"),
                                                          QStringLiteral("Doc1 has changed"),
                                                          QStringLiteral("Would you like to save your changes?"),
                                                          icon, TdButtonYes | TdButtonNo | TdButtonCancel));
        EXPECT_EQ(box->icon(), expected) << icon;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Save Changes"));
        EXPECT_EQ(box->text(), QStringLiteral("Doc1 has changed"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("Would you like to save your changes?"));
        // The button flags combine with bitwise or and come out as the matching standard buttons.
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }
}

TEST(TaskDialog, EachButtonGivesItsResultNumber)
{
    const struct {
        int flag;
        QMessageBox::StandardButton button;
        int result;
    } cases[] = {
        {TdButtonOk, QMessageBox::Ok, 1},         {TdButtonYes, QMessageBox::Yes, 6},
        {TdButtonNo, QMessageBox::No, 7},         {TdButtonCancel, QMessageBox::Cancel, 2},
        {TdButtonRetry, QMessageBox::Retry, 4},   {TdButtonClose, QMessageBox::Close, 3},
    };
    for (const auto &c : cases) {
        std::unique_ptr<QMessageBox> box(
            CreateTaskDialog(nullptr, QStringLiteral("t"), QStringLiteral("i"), QStringLiteral("c"), TdIconQuestion, 63));
        box->button(c.button)->click();
        // The result depends on which button was clicked: Ok 1, Cancel 2, Close 3, Retry 4, Yes 6,
        // No 7.
        EXPECT_EQ(TaskDialogResultOf(*box), c.result) << c.flag;
    }
}

TEST(TaskDialog, ModalAnswerAndEscape)
{
    // Answer the modal box the way a user would.
    QTimer::singleShot(50, [] {
        // After 50 ms the box opened by TaskDialogOrMessage is the active modal widget, and
        // clicking No ends its loop.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(TaskDialogOrMessage(nullptr, QStringLiteral("New Language Pack Detected"), QStringLiteral("i"),
                                  QStringLiteral("c"), TdIconQuestion, TdButtonYes | TdButtonNo),
              TdResultNo);

    QTimer::singleShot(50, [] {
        // Rejecting the box, as Escape does, counts as Cancel when Cancel is among its buttons.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->reject();
    });
    EXPECT_EQ(TaskDialogOrMessage(nullptr, QStringLiteral("t"), QStringLiteral("i"), QStringLiteral("c"),
                                  TdIconQuestion, TdButtonYes | TdButtonNo | TdButtonCancel),
              TdResultCancel);
}

TEST(CommandLine, ArgumentsByNumber)
{
    // Argument 0 and any negative number both give the program path.
    EXPECT_EQ(GetCommandLineArg(0), QCoreApplication::applicationFilePath());
    EXPECT_EQ(GetCommandLineArg(-1), QCoreApplication::applicationFilePath());
    const QStringList args = QCoreApplication::arguments();
    // The count leaves out the program itself, so it is one less than the argument list.
    EXPECT_EQ(CommandLineArgCount(), args.size() - 1);
    for (int i = 1; i < args.size(); ++i)
        EXPECT_EQ(GetCommandLineArg(i), args.at(i));
    // A number past the end gives an empty string rather than failing.
    EXPECT_TRUE(GetCommandLineArg(int(args.size()) + 3).isEmpty());
}
