#pragma once
#include <QLabel>

#include <functional>

namespace mirevo {

// The small window by the caret that previews what the language tools will
// insert. It never takes the focus.
class InputHint : public QLabel {
    Q_OBJECT
public:
    static constexpr int MaxWidth = 300;

    explicit InputHint(QWidget *parent = nullptr);

    // Shows text in a window of the size it needs, at the place `place`
    // gives for that size (global coordinates).
    void ShowAt(const QString &text, bool rightToLeft, const std::function<QPoint(QSize)> &place);
};

} // namespace mirevo
