#include "engine/layout/ParagraphWorkers.h"

#include <QGuiApplication>

namespace mirevo::engine::layout {

ParagraphWorkers &ParagraphWorkers::shared()
{
    static ParagraphWorkers *workers = new ParagraphWorkers;
    return *workers;
}

// Fonts cached by the threads before a font came or went would shape text
// otherwise than the caller does.
void ParagraphWorkers::watchFonts()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app == m_watched)
        return;
    if (m_watched)
        m_fontsChanged = true; // another application: its fonts are new
    m_watched = app;
    if (app)
        QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [this] {
            std::lock_guard lock(m_mutex);
            m_fontsChanged = true;
        });
}

void ParagraphWorkers::retire(std::unique_lock<std::mutex> &lock)
{
    ++m_generation;
    std::vector<std::thread> old = std::exchange(m_threads, {});
    m_wake.notify_all();
    lock.unlock();
    for (std::thread &t : old)
        t.join();
    lock.lock();
}

void ParagraphWorkers::run(unsigned helpers, const std::function<void()> &work)
{
    std::unique_lock lock(m_mutex);
    if (m_work) {
        lock.unlock();
        work();
        return;
    }
    watchFonts();
    if (std::exchange(m_fontsChanged, false))
        retire(lock);
    while (m_threads.size() < helpers)
        m_threads.emplace_back([this, g = m_generation] { loop(g); });
    m_work = &work;
    m_waiting = helpers;
    lock.unlock();
    m_wake.notify_all();
    work();
    lock.lock();
    // the caller's call returns when no item is left: a helper that has
    // not started yet has nothing to do
    m_waiting = 0;
    m_done.wait(lock, [this] { return m_busy == 0; });
    m_work = nullptr;
}

void ParagraphWorkers::loop(unsigned generation)
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_waiting > 0 || m_generation != generation; });
        if (m_generation != generation)
            return;
        --m_waiting;
        ++m_busy;
        const std::function<void()> *work = m_work;
        lock.unlock();
        (*work)();
        lock.lock();
        if (--m_busy == 0)
            m_done.notify_all();
    }
}

} // namespace mirevo::engine::layout
