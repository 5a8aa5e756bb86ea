#pragma once
#include <QString>

class QMessageBox;
class QWidget;

namespace mirevo {

// Buttons (a bit set), icons and results of TaskDialogOrMessage.
enum TaskDialogButton : int {
    TdButtonOk = 1,
    TdButtonYes = 2,
    TdButtonNo = 4,
    TdButtonCancel = 8,
    TdButtonRetry = 16,
    TdButtonClose = 32,
};
enum TaskDialogIcon : int {
    TdIconInformation = 81,
    TdIconWarning = 84,
    TdIconError = 98,
    TdIconQuestion = 99,
};
enum TaskDialogResult : int {
    TdResultOk = 1,
    TdResultCancel = 2,
    TdResultClose = 3,
    TdResultRetry = 4,
    TdResultYes = 6,
    TdResultNo = 7,
};

// Asks with a message box showing the title, the main instruction and the
// content; returns the pressed button's result number. Closing the box
// without a button gives Cancel when it has one, else Close when it has
// one, else No, else OK.
int TaskDialogOrMessage(QWidget *owner, const QString &title, const QString &mainInstruction,
                        const QString &content, int icon, int buttons);

// The box TaskDialogOrMessage shows, and the result number of a button it
// returned; apart so that callers and tests can drive it without a modal loop.
QMessageBox *CreateTaskDialog(QWidget *owner, const QString &title, const QString &mainInstruction,
                              const QString &content, int icon, int buttons);
int TaskDialogResultOf(const QMessageBox &box);

} // namespace mirevo
