#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mirevo::engine::layout {

// Threads that break paragraphs into lines beside the caller. They wait for
// the next pass instead of ending: Qt keeps fonts per thread, and a thread
// started for one pass would load every font again and drop it at its end.
// They are made again when the font database changes.
class ParagraphWorkers
{
public:
    // One set for the program; it is never destroyed (its threads wait
    // until the process ends).
    static ParagraphWorkers &shared();

    // Calls work on the caller and on up to `helpers` threads at once and
    // returns once every call has returned; work shares its items out
    // itself. A call made while a pass runs (from inside work, or from
    // another thread) runs work on its caller alone.
    void run(unsigned helpers, const std::function<void()> &work);

private:
    ParagraphWorkers() = default;
    void loop(unsigned generation);
    void retire(std::unique_lock<std::mutex> &lock);
    void watchFonts();

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_threads;
    const std::function<void()> *m_work = nullptr;
    unsigned m_waiting = 0;   // helpers still to join the pass
    unsigned m_busy = 0;      // helpers inside work
    unsigned m_generation = 0; // threads of an older one end
    bool m_fontsChanged = false;
    const void *m_watched = nullptr; // the application whose font changes are watched
};

} // namespace mirevo::engine::layout
