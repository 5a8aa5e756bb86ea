/*
 * Hands engine change-log callbacks to a settable std::function, first remembering which log
 * called.
 */
#include "panels/changesink/TChangeSink.h"

namespace mirevo {

TChangeSink::TChangeSink(QObject *owner)
    : QObject(owner), m_about(QStringLiteral("TChangeSink - Tarvol"))
{
}

int TChangeSink::Notify()
{
    if (m_enabled && OnNotify)
        return OnNotify();
    return 0;
}

void TChangeSink::changesRecorded(engine::ChangeLog *log)
{
    // Stored before Notify so that OnNotify can read it through log().
    m_log = log;
    Notify();
}

} // namespace mirevo
