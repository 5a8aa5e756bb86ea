#pragma once
#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace mirevo {

// The page control `QWDocUI`: a row of tabs over a stack of page sheets.
// A change of page runs Changing(leaving) while the old sheet is still on
// view and Changed(entered) once the new one is; Tag holds the page being
// left from Changing until the next change. Pages can be hidden (no
// content yet); a hidden page cannot be made current.
class DocPageControl : public QWidget {
    Q_OBJECT
public:
    explicit DocPageControl(QWidget *parent = nullptr);

    int AddPage(QWidget *sheet, const QString &caption);
    int Count() const;
    QWidget *Page(int index) const;
    int CurrentIndex() const { return m_current; }

    // False when the index is out of range or the page is hidden; true
    // (and nothing happens) when the page is already current.
    bool SetCurrentIndex(int index);
    void SetPageVisible(int index, bool visible);
    bool IsPageVisible(int index) const;

    QTabBar *TabBar() const { return m_tabs; }

    int Tag = 0;

signals:
    void Changing(int leaving);
    void Changed(int entered);

private:
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_stack = nullptr;
    int m_current = -1;
    bool m_switching = false;
};

} // namespace mirevo
