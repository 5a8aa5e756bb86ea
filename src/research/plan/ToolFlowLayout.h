#pragma once
#include <QLayout>
#include <QList>

namespace mirevo {

// Lays its widgets out in rows, left to right (right to left in a right
// to left widget), starting a new row where the next one does not fit.
class ToolFlowLayout : public QLayout {
public:
    explicit ToolFlowLayout(QWidget *parent = nullptr, int spacing = 2);
    ~ToolFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect &rect) override;
    // The width all items need in one row.
    int OneRowWidth() const;

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
};

} // namespace mirevo
