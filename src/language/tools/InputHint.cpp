/*
 * Builds a frameless tool-tip window that never takes the focus, and on each ShowAt sizes it to
 * the text, capped at MaxWidth and wrapping beyond that, before asking the caller's function where
 * to put it.
 */
#include "language/tools/InputHint.h"

#include <QApplication>
#include <QFontMetrics>

namespace mirevo {

InputHint::InputHint(QWidget *parent) : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("InputHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    setMargin(3);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // The label takes the application's tool-tip colours for its background and text.
    QPalette p = palette();
    p.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    setPalette(p);
}

void InputHint::ShowAt(const QString &text, bool rightToLeft, const std::function<QPoint(QSize)> &place)
{
    QFont f = QApplication::font();
    if (rightToLeft) {
        // Thaana needs the font that writes it.
        f.setFamily(QStringLiteral("Mirevo Thaana"));
        f.setPointSize(12);
    }
    setFont(f);
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    setAlignment(rightToLeft ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    setText(text);
    const QFontMetrics fm(f);
    // The width is the text's advance plus margin and frame on both sides, plus two spare pixels:
    // text 120 px wide with margin 3 and frame 1 gives 120 + 8 + 2 = 130, which stays under
    // MaxWidth 300.
    const int textWidth = fm.horizontalAdvance(text) + 2 * (margin() + frameWidth()) + 2;
    const int width = qMin(MaxWidth, textWidth);
    setFixedWidth(width);
    // Word wrap makes heightForWidth give the wrapped height, so text wider than the cap gets more
    // lines; the size hint's height is used when it gives no positive value.
    setFixedHeight(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    // The placer is called only after the size is fixed, so it can set the window above or to the
    // left of its anchor.
    move(place(size()));
    show();
    raise();
}

} // namespace mirevo
