/*
 * Builds the compose pane bar as a caption column in a scroll area and keeps one slot per item:
 * its caption, body, factory and live pane. A caption click opens or closes the item. Opening runs
 * the factory into the body, and closing detaches and frees the pane. Each change redraws the
 * caption through updateHeader. ItemOpening, ItemOpened and ItemClosed surround these steps, so
 * the frame can resize its side panel around the Table item.
 */
#include "docframe/ComposePaneBar.h"

#include "docframe/CaptionColumn.h"
#include "docframe/ComposePane.h"
#include "docframe/TQWDocFrm.h"
#include "engine/view/HtmlView.h"

#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirevo {

namespace {
// Indexed by the Item values, so the order here must follow the enum.
const char *const kCaptions[ComposePaneBar::ItemCount] = {
    "Headings", "Find and Replace", "Quick Clips", "Undo History", "Symbols", "Picture",
    "Lists",    "Table",            "Spell Check", "Language and Settings", "Information"};

bool validItem(int item) { return item >= 0 && item < ComposePaneBar::ItemCount; }
} // namespace

ComposePaneBar::ComposePaneBar(TQWDocFrm &frame, QWidget *parent) : QScrollArea(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("compal"));
    m_column = MakeCaptionColumn(*this);
    for (int i = 0; i < ItemCount; ++i) {
        Slot &s = m_slots[i];
        const CaptionItem item = AddCaptionItem(*m_column, Caption(i), QMargins());
        s.header = item.header;
        s.body = item.body;
        // The caption's checked state after the click decides: down opens, up closes. A failed
        // open is redrawn as closed by updateHeader inside OpenItem.
        connect(s.header, &QToolButton::clicked, this, [this, i](bool down) {
            if (down)
                OpenItem(i);
            else
                CloseItem(i);
        });
    }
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
    // The caption is redrawn at once, so giving an item a factory makes its caption appear.
    updateHeader(item);
}

const ComposePaneBar::Factory &ComposePaneBar::ItemFactory(int item) const
{
    // A static empty factory lets an invalid item still return a reference.
    static const Factory none;
    return validItem(item) ? m_slots[item].factory : none;
}

bool ComposePaneBar::HasFactory(int item) const { return validItem(item) && m_slots[item].factory != nullptr; }

// Symbols stays hidden even when it has a factory.
bool ComposePaneBar::IsItemVisible(int item) const { return HasFactory(item) && item != Symbols; }

ComposePane *ComposePaneBar::Pane(int item) const { return validItem(item) ? m_slots[item].pane.data() : nullptr; }

QToolButton *ComposePaneBar::Header(int item) const { return validItem(item) ? m_slots[item].header : nullptr; }

bool ComposePaneBar::OpenItem(int item)
{
    if (!HasFactory(item))
        return false;
    Slot &s = m_slots[item];
    // An open item keeps its pane; no second pane is made.
    if (s.pane)
        return true;
    // Emitted before the factory runs, so the Table item's side-panel widening happens before its
    // pane is built.
    emit ItemOpening(item);
    ComposePane *pane = s.factory(m_frame, s.body);
    // A factory that makes no pane still gets ItemClosed, so listeners undo what they did on
    // ItemOpening.
    if (!pane) {
        // Undo what the opening did (the Table pane's widening).
        updateHeader(item);
        emit ItemClosed(item);
        return false;
    }
    s.pane = pane;
    // The factory may have parented the pane elsewhere; the body must own it for the layout below.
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
    // Read before the slot is cleared, because the steps below still need the pane.
    ComposePane *pane = s.pane;
    // The keyboard goes back to the editor, not on along the pane's chain.
    if (!freeAtOnce && pane->isAncestorOf(QApplication::focusWidget()) && m_frame.com_le)
        m_frame.com_le->setFocus(Qt::OtherFocusReason);
    pane->PaneClosing();
    // PaneClosing above still sees the item open; from here on IsOpen reports it closed.
    s.pane = nullptr;
    pane->hide();
    s.body->layout()->removeWidget(pane);
    // A click may close the item from the pane's own event handler: free
    // the pane once that has returned.
    pane->setParent(nullptr);
    // CloseAll frees at once because the frame is being torn down and no later event loop can be
    // relied on.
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
    // freeAtOnce also skips the focus move, since the editor may be going too.
    for (int i = 0; i < ItemCount; ++i)
        closeItem(i, true);
}

void ComposePaneBar::updateHeader(int item)
{
    // Visible follows the factory and the Symbols rule; open follows whether a live pane exists.
    ShowCaptionState(m_slots[item].header, IsItemVisible(item), m_slots[item].pane != nullptr);
}

} // namespace mirevo
