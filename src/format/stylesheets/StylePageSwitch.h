#pragma once
// The style page of a document frame: `style_le` holds the default style
// page from the start and reads only its own resources; the Layout tool
// bar's Style Page button shows it over the layout editor. While the
// button is down format commands change the style page's rules and the
// Styles palette is shown; releasing it copies the rules back into the
// document's defaults, and StylePageClosed asks the layout view to build
// and cut the pages again.
//
// Installed from src/shell after FormatPalettes.
#include "docframe/FramePart.h"

#include <QObject>

namespace mirevo {

class StylePageSwitch : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit StylePageSwitch(TQWDocFrm &frame);
    ~StylePageSwitch() override;

    void ltstylepageClick(bool down);
    bool StylePageShown() const { return m_shown; }

signals:
    void StylePageClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOverLayout();

    bool m_shown = false;
};

} // namespace mirevo
