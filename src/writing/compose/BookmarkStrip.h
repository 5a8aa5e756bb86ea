#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QIcon;
class QMenu;
class QToolButton;
class QWidget;

namespace mirevo {

// The bookmark strip beside the compose editor (the frame's sPanel2): one
// 26 by 26 button per bookmark in a column, 36 pixels apart, each with its
// number's glyph and the words around the bookmark as its hint. A click on
// the strip's free part asks for a new bookmark; its context menu
// "bookmarkclear" clears them all.
class BookmarkStrip : public QObject {
    Q_OBJECT
public:
    static constexpr int Width = 42;
    static constexpr int ButtonLeft = 8;
    static constexpr int ButtonSize = 26;
    static constexpr int FirstTop = 40;
    static constexpr int Spacing = 36;

    explicit BookmarkStrip(QWidget *strip);

    // One button per hint, in order (button i goes to bookmark i).
    void SetBookmarks(const QStringList &hints);
    QToolButton *Button(int index) const { return m_buttons.value(index); }
    int ButtonCount() const { return int(m_buttons.size()); }
    QMenu *bookmarkclear() const { return m_menu; }

    // The glyph of bookmark number index (0 to 9).
    static QIcon Glyph(int index);

signals:
    void addRequested();                 // sPanel2Click
    void goToRequested(int index);       // bkmbtn1Click
    void clearAllRequested();            // ClearAllBookmarks1Click

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_strip;
    QList<QToolButton *> m_buttons;
    QMenu *m_menu = nullptr;
};

} // namespace mirevo
