/*
 * Builds a QMessageBox from a bit set of button flags and an icon number, and maps the button that
 * closed it back to a result number. One table pairs each flag with a standard button and a
 * result, used both to build the button set and to translate the click. TaskDialogOrMessage joins
 * the two around a modal exec and deletes the box afterwards.
 */
#include "services/TaskDialog.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace mirevo {

namespace {
struct ButtonMap {
    int flag;
    QMessageBox::StandardButton button;
    int result;
};
// Flags not in this table, such as 64, are ignored when the box is built.
constexpr ButtonMap buttonMap[] = {
    {TdButtonOk, QMessageBox::Ok, TdResultOk},
    {TdButtonYes, QMessageBox::Yes, TdResultYes},
    {TdButtonNo, QMessageBox::No, TdResultNo},
    {TdButtonCancel, QMessageBox::Cancel, TdResultCancel},
    {TdButtonRetry, QMessageBox::Retry, TdResultRetry},
    {TdButtonClose, QMessageBox::Close, TdResultClose},
};
} // namespace

QMessageBox *CreateTaskDialog(QWidget *owner, const QString &title, const QString &mainInstruction,
                              const QString &content, int icon, int buttons)
{
    auto *box = new QMessageBox(owner);
    box->setWindowTitle(title);
    box->setText(mainInstruction);
    box->setInformativeText(content);
    switch (icon) {
    case TdIconInformation: box->setIcon(QMessageBox::Information); break;
    case TdIconWarning: box->setIcon(QMessageBox::Warning); break;
    case TdIconError: box->setIcon(QMessageBox::Critical); break;
    case TdIconQuestion: box->setIcon(QMessageBox::Question); break;
    // Any icon number other than the four named gives no icon.
    default: box->setIcon(QMessageBox::NoIcon); break;
    }
    QMessageBox::StandardButtons set;
    for (const auto &m : buttonMap)
        if (buttons & m.flag)
            set |= m.button;
    // With no known flag set, e.g. buttons 0, the box still gets an OK button so it can be
    // answered.
    if (!set)
        set = QMessageBox::Ok;
    box->setStandardButtons(set);
    // Escape and the window's close box answer like the mildest choice.
    for (auto b : {QMessageBox::Cancel, QMessageBox::Close, QMessageBox::No, QMessageBox::Ok}) {
        // The first of Cancel, Close, No, OK present becomes the escape button; e.g. Yes|No gives
        // No, and Retry alone gets none.
        if (set & b) {
            box->setEscapeButton(b);
            break;
        }
    }
    return box;
}

int TaskDialogResultOf(const QMessageBox &box)
{
    // When the clicked button maps to no result, the escape button's result is used; with neither,
    // OK.
    const auto pressed = box.standardButton(box.clickedButton());
    for (const auto &m : buttonMap)
        if (m.button == pressed)
            return m.result;
    const auto escape = box.standardButton(box.escapeButton());
    for (const auto &m : buttonMap)
        if (m.button == escape)
            return m.result;
    return TdResultOk;
}

int TaskDialogOrMessage(QWidget *owner, const QString &title, const QString &mainInstruction,
                        const QString &content, int icon, int buttons)
{
    QMessageBox *box = CreateTaskDialog(owner, title, mainInstruction, content, icon, buttons);
    box->exec();
    const int result = TaskDialogResultOf(*box);
    // Deleted here rather than left to its owner, so repeated calls do not pile boxes up under one
    // owner.
    delete box;
    return result;
}

} // namespace mirevo
