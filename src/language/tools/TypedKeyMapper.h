#pragma once
#include <QObject>
#include <QPointer>

namespace mirevo {

class KeyboardLayouts;

// Sits on an editing view and hands it every typed key as the active
// keyboard layout writes it: while the program's own Dhivehi phonetic
// layout is active, a key typed without Ctrl, Alt or Meta is sent on with
// its Thaana text instead, so the view and every edit hook see Thaana. Text
// that comes without a key passes as it is.
class TypedKeyMapper : public QObject {
    Q_OBJECT
public:
    TypedKeyMapper(KeyboardLayouts &layouts, QObject *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyboardLayouts &m_layouts;
    QPointer<QObject> m_view;
};

} // namespace mirevo
