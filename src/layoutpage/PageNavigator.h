#pragma once
// The page navigator of the Layout page: a column of numbered page
// thumbnails (navbar) between two scroll buttons, the page count (totpages)
// and the go-to box it shows (egotopage).
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace mirevo {

// One numbered thumbnail: a 32 x 26 page picture with its number, normal,
// hovered or current.
class NavThumbnail : public QWidget {
    Q_OBJECT
public:
    NavThumbnail(int number, QWidget *parent);

    int Number() const { return m_number; }
    bool IsCurrent() const { return m_current; }
    void SetCurrent(bool current);
    bool Hovered() const { return m_hovered; }
    // Colour of the number as drawn now.
    QColor CaptionColor() const;

signals:
    void pressed(mirevo::NavThumbnail *thumbnail);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_number;
    bool m_current = false;
    bool m_hovered = false;
};

class PageNavigator : public QWidget {
    Q_OBJECT
public:
    explicit PageNavigator(QWidget *parent = nullptr);

    QScrollArea *navbar = nullptr;
    QLabel *totpages = nullptr;
    QLineEdit *egotopage = nullptr;
    QToolButton *sSpeedButton1 = nullptr; // up
    QToolButton *sSpeedButton2 = nullptr; // down

    // Frees the thumbnails and makes one per page, `current` marked, and
    // shows the count ("3\nPages", "1\nPage").
    void Rebuild(int count, int current);
    // Moves the current mark to the thumbnail at index.
    void MarkCurrent(int index);
    const QList<NavThumbnail *> &NavThumbnails() const { return m_thumbnails; }
    NavThumbnail *CurrentThumbnail() const { return m_current; }

    // Scrolls the thumbnails by 10 pixels, down for a negative delta, up
    // otherwise, as far as there is more to show that way.
    void ScrollThumbnails(int delta);

    // The 0-based page a go-to entry asks for: a decimal number brought into
    // 1..count, 1 for anything else.
    static int GoToTarget(const QString &text, int count);

    // Text of totpages for a page count.
    static QString PageCountText(int count);

signals:
    // A thumbnail was pressed (its 0-based position).
    void thumbnailPressed(int index);
    // Enter in the go-to box, with the page it asks for (0-based); the box
    // is hidden afterwards.
    void goToPage(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_strip = nullptr; // navbar's content
    QList<NavThumbnail *> m_thumbnails;
    NavThumbnail *m_current = nullptr;
};

} // namespace mirevo
