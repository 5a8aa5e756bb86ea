#include "language/tools/TypedKeyMapper.h"

#include "services/keyboard/KeyboardLayouts.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace mirevo {

TypedKeyMapper::TypedKeyMapper(KeyboardLayouts &layouts, QObject *view) : QObject(view), m_layouts(layouts), m_view(view)
{
    view->installEventFilter(this);
}

bool TypedKeyMapper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress || !m_layouts.phoneticActive())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || key->text().isEmpty())
        return false;
    // Text without a key (an input method's or a program's) is not typed on
    // this layout.
    if (key->key() == 0)
        return false;
    const QString mapped = m_layouts.TypedText(key->text());
    if (mapped == key->text())
        return false;
    // The mapped event passes here again unchanged: Thaana maps to itself.
    QKeyEvent thaana(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                     key->nativeModifiers(), mapped, key->isAutoRepeat(), ushort(key->count()));
    QCoreApplication::sendEvent(watched, &thaana);
    return true;
}

} // namespace mirevo
