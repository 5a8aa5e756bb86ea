#pragma once
// Drives the next modal window of a given type from a timer, so that code
// that runs a modal loop can be tested as it is.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace mirevo::test {

// Calls act with the next modal window of type T once it is up. The answer
// stops the polling when no such window is expected any more.
template <typename T>
std::function<void()> onNextModal(std::function<void(T *)> act)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, act] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            act(w);
            *poll = nullptr; // breaks the cycle
            return;
        }
        QTimer::singleShot(10, [poll] {
            if (*poll)
                (*poll)();
        });
    };
    QTimer::singleShot(0, [poll] {
        if (*poll)
            (*poll)();
    });
    return [weak = std::weak_ptr(poll)] {
        if (auto p = weak.lock())
            *p = nullptr;
    };
}

} // namespace mirevo::test
