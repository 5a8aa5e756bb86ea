/*
 * Keeps a tool box of start-page items whose frames are built lazily. Each item gets an empty
 * container with a zero-margin layout, and a factory stored at the same index in m_factories.
 * Opening an item, by a click through currentChanged or by openItem, calls ensureFrame, which runs
 * the factory once, while the container's layout is still empty. removeItem drops the factory and
 * the container together so the indexes stay aligned. startPageSideBar finds, or makes on first
 * use, the one bar that is a direct child of a host area.
 */
#include "shell/StartPageSideBar.h"

#include <QAbstractButton>
#include <QVBoxLayout>

namespace mirevo {

StartPageSideBar::StartPageSideBar(QWidget *parent) : QToolBox(parent)
{
    setObjectName(QStringLiteral("filepalbar"));
    connect(this, &QToolBox::currentChanged, this, [this](int index) { ensureFrame(index); });
}

int StartPageSideBar::addItem(const QString &caption, FrameFactory factory)
{
    auto *container = new QWidget;
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stored before the item is added, so a currentChanged raised while adding finds this factory
    // at the new index.
    m_factories.push_back(std::move(factory));
    const int index = QToolBox::addItem(container, caption);
    // Covers an item that is already open when it is added, such as the first one; ensureFrame's
    // empty-layout check stops a second build if currentChanged already ran it.
    if (index == currentIndex())
        ensureFrame(index);
    return index;
}

bool StartPageSideBar::openItem(const QString &caption)
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == caption) {
            setCurrentIndex(i);
            ensureFrame(i);
            return true;
        }
    }
    return false;
}

bool StartPageSideBar::removeItem(const QString &caption)
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == caption) {
            QWidget *container = widget(i);
            // Erased with the item so the later factories keep matching their items' indexes.
            m_factories.erase(m_factories.begin() + i);
            QToolBox::removeItem(i);
            // QToolBox::removeItem does not delete the widget, so the container and the frame
            // inside it are deleted here.
            delete container;
            return true;
        }
    }
    return false;
}

void StartPageSideBar::setItemFont(int index, const QString &family, int pointSize)
{
    // The title buttons are the tool box's own children, in item order.
    int seen = 0;
    for (QObject *child : children()) {
        auto *button = qobject_cast<QAbstractButton *>(child);
        if (!button || button->text() != itemText(index))
            continue;
        // Only the first child button whose text equals the item's caption gets the font.
        if (seen++ == 0) {
            QFont f = button->font();
            f.setFamily(family);
            f.setPointSize(pointSize);
            button->setFont(f);
        }
    }
}

void StartPageSideBar::ensureFrame(int index)
{
    if (index < 0 || index >= int(m_factories.size()) || !m_factories[size_t(index)])
        return;
    QWidget *container = widget(index);
    // An empty layout means the frame was never built. The factory may add the frame to the layout
    // itself, hence the indexOf check before adding.
    if (container->layout()->count() == 0) {
        QWidget *frame = m_factories[size_t(index)](container);
        if (frame && container->layout()->indexOf(frame) < 0)
            container->layout()->addWidget(frame);
    }
}

StartPageSideBar *startPageSideBar(QWidget *area)
{
    if (!area)
        return nullptr;
    auto *bar = area->findChild<StartPageSideBar *>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar) {
        // The area gets a zero-margin vertical layout only if it has none, so a layout it already
        // has is reused.
        if (!area->layout()) {
            auto *layout = new QVBoxLayout(area);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        bar = new StartPageSideBar(area);
        area->layout()->addWidget(bar);
    }
    return bar;
}

} // namespace mirevo
