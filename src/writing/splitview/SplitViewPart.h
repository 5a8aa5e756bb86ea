#pragma once
#include "docframe/FramePart.h"

#include <QObject>
#include <QPointer>

#include <QToolButton>
#include "engine/view/HtmlView.h"
class QWidget;

namespace mirevo {

// The split view: while "Split View" is down, a read-only snapshot of the
// compose text ("com_le_copy", taken when the button went down, never
// updated) stands 200 pixels high above the editor in comletop, over
// whatever comletop already holds. Pictures come from the frame's own
// source; the copy runs no script and takes no editing shortcut.
// Installed after the compose editor.
class SplitViewPart : public QObject, public FramePart {
    Q_OBJECT
public:
    static constexpr int CopyHeight = 200;

    explicit SplitViewPart(TQWDocFrm &frame);
    ~SplitViewPart() override;

    void splitviewbtnClick(bool down);
    QToolButton *Button() const { return m_button; }
    engine::HtmlView *Copy() const { return m_copy; }

    void BeforeDestruction() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void release();

    QPointer<QToolButton> m_button;
    QPointer<engine::HtmlView> m_copy;
    // How comletop stood before the copy went in.
    bool m_topWasVisible = false;
    bool m_splitWasVisible = false;
    int m_topMin = 0, m_topMax = 0;
};

} // namespace mirevo
