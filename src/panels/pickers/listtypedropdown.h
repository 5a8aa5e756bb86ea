#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace mirevo {

class ListTypeGrid;

// The list-type picker of the compose toolbar: bullets in the first column,
// numberings in the second (left-to-right or right-to-left styles after the
// document's direction). A click asks the document frame set by the caller
// for a list through listTypeChosen, with the arguments of its InsertList:
// a bullet list takes the row as its bullet index and an empty marker, a
// numbered list the style code and the first marker of that code.
class Tlisttypedropdown : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 2, Rows = 4, CellWidth = 75, CellHeight = 41;

    static const QStringList &bulletStyleNames();
    struct NumberingStyle {
        QString name;
        int code;
    };
    static const QList<NumberingStyle> &numberingStyles(bool rtl);
    // The first marker of numbering code 1 to 7; empty for other codes.
    static QString NumberingFirstSymbols(int code);

    explicit Tlisttypedropdown(QWidget *parent = nullptr);

    // Sets the frame and its direction, fills the cells with sample markers
    // of that direction and shows the popup at globalPos.
    void openAt(QObject *frame, bool isRtl, const QPoint &globalPos);
    void setDocFrame(QObject *frame, bool isRtl);
    bool IsRtl() const { return m_isRtl; }
    void setCellText(int column, int row, const QString &text);
    QString cellText(int column, int row) const;

    int hoverColumn() const { return m_hoverCol; }
    int hoverRow() const { return m_hoverRow; }
    void setHover(int column, int row);
    void clearHover();
    void clickHovered();

    ListTypeGrid *grid() const { return m_grid; }
    QLabel *nameLabel() const { return m_label; }

signals:
    void listTypeChosen(QObject *frame, bool numbered, int index, const QString &firstMarker);

private:
    friend class ListTypeGrid;
    void fillSampleCells();

    QPointer<QObject> m_frame;
    bool m_isRtl = false;
    int m_hoverCol = -1, m_hoverRow = -1;
    QString m_cells[Columns][Rows];
    ListTypeGrid *m_grid = nullptr;
    QLabel *m_label = nullptr;
};

class ListTypeGrid : public QWidget {
    Q_OBJECT
public:
    explicit ListTypeGrid(Tlisttypedropdown *owner);
    QSize sizeHint() const override;
    QPoint cellCentre(int column, int row) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *) override;

private:
    Tlisttypedropdown *m_owner;
};

} // namespace mirevo
