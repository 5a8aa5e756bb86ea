#pragma once
// The desk of the Layout page (layoutref): the grey area inside the page
// view's scroll area that holds one page (layoutp) with its outline
// (poutl). The page is the content area (renderview, holding the layout
// editor and the white cover `spacer` under the page's last line) framed by
// the four margin panels (headp, footp, leftp, rightp).
#include "layoutpage/PageGeometry.h"

#include <QWidget>

namespace mirevo {

class LayoutDesk : public QWidget {
    Q_OBJECT
public:
    explicit LayoutDesk(QWidget *parent = nullptr);

    QWidget *poutl = nullptr;
    QWidget *layoutp = nullptr;
    QWidget *renderview = nullptr;
    QWidget *spacer = nullptr;
    QWidget *headp = nullptr, *footp = nullptr, *leftp = nullptr, *rightp = nullptr;

    // Places every piece (the content, page setup and style page builds).
    void ApplyGeometry(const PageGeometry &g);
    // Re-centres the page for a new width of the page view; the desk keeps
    // its height.
    void Recentre(int deskWidth);
    // The cover under the current page's last line: from `top` (the page's
    // used height) down `height` pixels; nothing when height is 0 or less.
    void PlaceSpacer(int top, int height);

    const PageGeometry &Geometry() const { return m_geometry; }

signals:
    // A click on the desk outside the page.
    void deskClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PageGeometry m_geometry;
};

} // namespace mirevo
