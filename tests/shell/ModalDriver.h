#pragma once
// Drives the next modal window of a given type from a timer, so that code
// that runs a modal loop can be tested as it is.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace mirevo::test {

// Calls act with the next modal window of type T once it is up.
template <typename T>
void onNextModal(std::function<void(T *)> act)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, act] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            act(w);
            *poll = nullptr; // breaks the cycle
            return;
        }
        QTimer::singleShot(10, [poll] { (*poll)(); });
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
}

} // namespace mirevo::test
