#pragma once
// A column of captioned items in a scroll area, as the compose pane bar and
// the format palette bar show them: each item is a caption button over a
// body that shows while the item is open. Neither the column nor its
// captions take the keyboard focus, so a click on a caption leaves the
// typing with the editor.
#include <QMargins>
#include <QString>

class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace mirevo {

struct CaptionItem {
    QToolButton *header = nullptr;
    QWidget *body = nullptr;
};

// Gives the area its column (items are added in order above a stretch).
QVBoxLayout *MakeCaptionColumn(QScrollArea &area);

// Adds an item at the end of the column: a checkable caption and an empty
// body with a vertical layout, both hidden until ShowCaptionState shows them.
CaptionItem AddCaptionItem(QVBoxLayout &column, const QString &caption, const QMargins &bodyMargins);

// The caption shown or hidden, and drawn open or closed.
void ShowCaptionState(QToolButton *header, bool visible, bool open);

} // namespace mirevo
