#pragma once
#include <utility>

namespace mirevo {

// Holds a "busy" flag up while an operation runs (a load, a save, an
// export, a print): set when the guard is made, cleared when it ends, on
// every return and exception. Code that finds the flag set refuses to
// start a second operation meanwhile.
class BusyFlag {
public:
    BusyFlag() = default;
    explicit BusyFlag(bool &flag) : m_flag(&flag) { flag = true; }
    ~BusyFlag() { release(); }
    BusyFlag(const BusyFlag &) = delete;
    BusyFlag &operator=(const BusyFlag &) = delete;
    // Moving hands the flag on; a guard given one of the same flag keeps it set.
    BusyFlag(BusyFlag &&other) noexcept : m_flag(std::exchange(other.m_flag, nullptr)) {}
    BusyFlag &operator=(BusyFlag &&other) noexcept
    {
        if (m_flag != other.m_flag)
            release();
        m_flag = std::exchange(other.m_flag, nullptr);
        return *this;
    }

    // Clears the flag before the guard ends: before calling code that
    // checks it (a second save, say).
    void release()
    {
        if (m_flag)
            *std::exchange(m_flag, nullptr) = false;
    }

private:
    bool *m_flag = nullptr;
};

} // namespace mirevo
