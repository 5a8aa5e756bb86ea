#pragma once
#include "docframe/FramePart.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace mirevo {

// Writing full screen: "Full Screen" moves the compose view (not a copy,
// nothing is reloaded) into a borderless window covering the frame's
// screen; Esc in the editor, or closing that window, brings it home.
// Installed after the compose editor.
class FullScreenPart : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit FullScreenPart(TQWDocFrm &frame);
    ~FullScreenPart() override;

    void ctfullscreenbtnClick();
    void LeaveFullScreen();

    void BeforeDestruction() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_form;
};

} // namespace mirevo
