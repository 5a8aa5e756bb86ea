#pragma once
#include <QLabel>

namespace mirevo {

// The small window by the caret that previews what the language tools will
// insert. It never takes the focus.
class InputHint : public QLabel {
    Q_OBJECT
public:
    static constexpr int MaxWidth = 300;

    explicit InputHint(QWidget *parent = nullptr);

    // Shows text with its top at caretTop (global coordinates); for a
    // right-to-left document its right edge is at the caret, else its left.
    void ShowAt(const QString &text, const QPoint &caretTop, bool rightToLeft);
};

} // namespace mirevo
