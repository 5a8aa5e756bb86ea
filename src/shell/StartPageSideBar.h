#pragma once
#include <QToolBox>

#include <functional>

namespace mirevo {

// The start page's side bar: collapsible items, one open at a time, each
// showing a frame that is created the first time its item opens.
class StartPageSideBar : public QToolBox {
    Q_OBJECT
public:
    using FrameFactory = std::function<QWidget *(QWidget *container)>;

    explicit StartPageSideBar(QWidget *parent = nullptr);

    // Adds an item; its frame is made by factory on first opening.
    int addItem(const QString &caption, FrameFactory factory);
    // Opens the item with this caption; false when there is none.
    bool openItem(const QString &caption);
    // Removes the item with this caption and its frame; false when none.
    bool removeItem(const QString &caption);
    // The font of an item's title button.
    void setItemFont(int index, const QString &family, int pointSize);

private:
    void ensureFrame(int index);
    std::vector<FrameFactory> m_factories;
};

// The side bar inside the host's side-bar area, made on first use.
StartPageSideBar *startPageSideBar(QWidget *area);

} // namespace mirevo
