#include "docframe/ComposePaneBar.h"

#include "docframe/ComposePane.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace mirevo {

namespace {
const char *const kCaptions[ComposePaneBar::ItemCount] = {
    "Headings", "Find and Replace", "Quick Clips", "Undo History", "Symbols", "Picture",
    "Lists",    "Table",            "Spell Check", "Language and Settings", "Information"};

bool validItem(int item) { return item >= 0 && item < ComposePaneBar::ItemCount; }
} // namespace

ComposePaneBar::ComposePaneBar(TQWDocFrm &frame, QWidget *parent) : QScrollArea(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("compal"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(1);
    for (int i = 0; i < ItemCount; ++i) {
        Slot &s = m_slots[i];
        s.header = new QToolButton(inner);
        s.header->setText(Caption(i));
        s.header->setCheckable(true);
        s.header->setAutoRaise(true);
        s.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        s.header->setArrowType(Qt::RightArrow);
        s.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        s.header->setVisible(false);
        connect(s.header, &QToolButton::clicked, this, [this, i](bool down) {
            if (down)
                OpenItem(i);
            else
                CloseItem(i);
        });
        s.body = new QWidget(inner);
        auto *bodyLayout = new QVBoxLayout(s.body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        s.body->setVisible(false);
        m_column->addWidget(s.header);
        m_column->addWidget(s.body);
    }
    m_column->addStretch(1);
    setWidget(inner);
}

ComposePaneBar::~ComposePaneBar() = default;

QString ComposePaneBar::Caption(int item)
{
    return validItem(item) ? QString::fromLatin1(kCaptions[item]) : QString();
}

void ComposePaneBar::SetFactory(int item, Factory factory)
{
    if (!validItem(item))
        return;
    m_slots[item].factory = std::move(factory);
    updateHeader(item);
}

const ComposePaneBar::Factory &ComposePaneBar::ItemFactory(int item) const
{
    static const Factory none;
    return validItem(item) ? m_slots[item].factory : none;
}

bool ComposePaneBar::HasFactory(int item) const { return validItem(item) && m_slots[item].factory != nullptr; }

bool ComposePaneBar::IsItemVisible(int item) const { return HasFactory(item) && item != Symbols; }

ComposePane *ComposePaneBar::Pane(int item) const { return validItem(item) ? m_slots[item].pane.data() : nullptr; }

QToolButton *ComposePaneBar::Header(int item) const { return validItem(item) ? m_slots[item].header : nullptr; }

bool ComposePaneBar::OpenItem(int item)
{
    if (!HasFactory(item))
        return false;
    Slot &s = m_slots[item];
    if (s.pane)
        return true;
    emit ItemOpening(item);
    ComposePane *pane = s.factory(m_frame, s.body);
    if (!pane) {
        // Undo what the opening did (the Table pane's widening).
        updateHeader(item);
        emit ItemClosed(item);
        return false;
    }
    s.pane = pane;
    if (pane->parentWidget() != s.body)
        pane->setParent(s.body);
    s.body->layout()->addWidget(pane);
    pane->show();
    s.body->setVisible(true);
    updateHeader(item);
    emit ItemOpened(item, pane);
    return true;
}

void ComposePaneBar::CloseItem(int item) { closeItem(item, false); }

void ComposePaneBar::closeItem(int item, bool freeAtOnce)
{
    if (!validItem(item) || !m_slots[item].pane)
        return;
    Slot &s = m_slots[item];
    ComposePane *pane = s.pane;
    pane->PaneClosing();
    s.pane = nullptr;
    pane->hide();
    s.body->layout()->removeWidget(pane);
    // A click may close the item from the pane's own event handler: free
    // the pane once that has returned.
    pane->setParent(nullptr);
    if (freeAtOnce)
        delete pane;
    else
        pane->deleteLater();
    s.body->setVisible(false);
    updateHeader(item);
    emit ItemClosed(item);
}

void ComposePaneBar::CloseAll()
{
    for (int i = 0; i < ItemCount; ++i)
        closeItem(i, true);
}

void ComposePaneBar::updateHeader(int item)
{
    Slot &s = m_slots[item];
    s.header->setVisible(IsItemVisible(item));
    const bool open = s.pane != nullptr;
    s.header->setChecked(open);
    s.header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
}

} // namespace mirevo
