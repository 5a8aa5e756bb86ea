/*
 * Keeps a tab bar and a stacked widget in step, with m_current as the index both should show. Tab
 * clicks are routed into SetCurrentIndex, which emits Changing and Changed around the switch.
 * m_switching marks moves the control makes itself, so the bar's currentChanged signal does not
 * re-enter.
 */
#include "docframe/DocPageControl.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace mirevo {

DocPageControl::DocPageControl(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QWDocUI"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // Moves made by the control itself are ignored here.
        if (!m_switching && index >= 0)
            SetCurrentIndex(index);
    });
}

int DocPageControl::AddPage(QWidget *sheet, const QString &caption)
{
    // The first addTab moves the bar's choice; the guard keeps that from starting a page change.
    m_switching = true;
    const int index = m_stack->addWidget(sheet);
    m_tabs->addTab(caption);
    m_switching = false;
    // The first page added becomes current. The bar and stack are set back to m_current after
    // every add.
    if (m_current < 0)
        m_current = index;
    m_tabs->setCurrentIndex(m_current);
    m_stack->setCurrentIndex(m_current);
    return index;
}

int DocPageControl::Count() const { return m_stack->count(); }

QWidget *DocPageControl::Page(int index) const { return m_stack->widget(index); }

bool DocPageControl::IsPageVisible(int index) const
{
    return index >= 0 && index < Count() && m_tabs->isTabVisible(index);
}

void DocPageControl::SetPageVisible(int index, bool visible)
{
    if (index < 0 || index >= Count())
        return;
    // The flag is saved and restored, so a call made during a switch leaves the outer guard in
    // place.
    const bool was = m_switching;
    m_switching = true;
    m_tabs->setTabVisible(index, visible);
    // Hiding the current tab moves the bar's choice; the page stays.
    m_tabs->setCurrentIndex(m_current);
    m_switching = was;
}

bool DocPageControl::SetCurrentIndex(int index)
{
    // A hidden or out-of-range page snaps the bar back to the current tab, so a click on it does
    // nothing visible.
    if (!IsPageVisible(index)) {
        const bool was = m_switching;
        m_switching = true;
        m_tabs->setCurrentIndex(m_current);
        m_switching = was;
        return false;
    }
    if (index == m_current)
        return true;
    // A page-change handler that changes the page again is ignored: the
    // sequence runs once per change.
    if (m_switching)
        return false;
    // Tag gets the leaving page before Changing. Changing runs with m_switching set, so a change
    // asked for from a Changing handler returns false.
    m_switching = true;
    Tag = m_current;
    emit Changing(m_current);
    m_current = index;
    m_tabs->setCurrentIndex(index);
    m_stack->setCurrentIndex(index);
    m_switching = false;
    // m_switching is already cleared here, so a Changed handler may start a further change.
    emit Changed(index);
    return true;
}

} // namespace mirevo
