/*
 * Builds a frame whose scroll area holds a column of centred role and names labels taken from the
 * credits table, with blank space above and below and both scroll bars hidden. A 40 ms timer made
 * in the constructor only runs once startScroller is called. Each tick moves the hidden vertical
 * scroll bar down by 2 pixels and sends it back to the top at the maximum. Esc or any mouse press
 * emits dismissRequested; the frame itself never hides or closes.
 */
#include "shell/creditsfrm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// One entry is shown as a bold role line above its centred, word-wrapped names.
struct Credit {
    const char *role;
    const char *names;
};

const Credit credits[] = {
    {"Tarvol Mirevo", "A writing environment for Dhivehi and English"},
    {"Design and development", "The Mirevo developers at Tarvol"},
    {"Thaana typography", "Mirevo Thaana, derived from Noto Sans Thaana (SIL Open Font License)"},
    {"Application framework", "Qt"},
    {"Databases", "SQLite"},
    {"Spell checking", "Hunspell and Hyphen"},
    {"HTML parsing", "Gumbo"},
    {"Compression and cryptography", "zlib and Nettle"},
    {"Dictionaries", "The authors of the installed Hunspell dictionaries"},
    {"Thanks", "Every writer of Dhivehi who tried it and told us what was wrong"},
};

} // namespace

Tcreditsfrm::Tcreditsfrm(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("creditsfrm"));
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    // Strong focus lets the frame hold keyboard focus, which it needs so that keyPressEvent can
    // see Esc.
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("Press Esc or click to close"));
    auto *lay = new QVBoxLayout(this);
    m_coscro = new QScrollArea(this);
    m_coscro->setObjectName(QStringLiteral("coscro"));
    // A resizable widget keeps the panel as wide as the viewport, so long names wrap instead of
    // needing a horizontal scroll.
    m_coscro->setWidgetResizable(true);
    m_coscro->setFrameShape(QFrame::NoFrame);
    m_coscro->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_coscro->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lay->addWidget(m_coscro);

    auto *panel = new QWidget;
    auto *col = new QVBoxLayout(panel);
    // After the scroller wraps back to value 0, the view starts on this blank space and not in the
    // middle of the list.
    col->addSpacing(240);
    for (const Credit &c : credits) {
        auto *role = new QLabel(QString::fromUtf8(c.role));
        QFont f = role->font();
        f.setBold(true);
        role->setFont(f);
        role->setAlignment(Qt::AlignCenter);
        auto *names = new QLabel(QString::fromUtf8(c.names));
        names->setAlignment(Qt::AlignCenter);
        names->setWordWrap(true);
        col->addWidget(role);
        col->addWidget(names);
        col->addSpacing(18);
    }
    col->addSpacing(240);
    m_coscro->setWidget(panel);

    m_scroller = new QTimer(this);
    // A step of 2 pixels every 40 ms scrolls the credits at 50 pixels a second.
    m_scroller->setInterval(40);
    connect(m_scroller, &QTimer::timeout, this, &Tcreditsfrm::scrollStep);
}

void Tcreditsfrm::startScroller()
{
    m_scroller->start();
    // Focus is taken here so that Esc works as soon as scrolling begins, without a click first.
    setFocus();
}

void Tcreditsfrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        emit dismissRequested();
        return;
    }
    // Every key other than Esc goes to QFrame's normal handling.
    QFrame::keyPressEvent(event);
}

void Tcreditsfrm::mousePressEvent(QMouseEvent *)
{
    emit dismissRequested();
}

void Tcreditsfrm::scrollStep()
{
    QScrollBar *bar = m_coscro->verticalScrollBar();
    // For example, with a maximum of 600, a value of 598 becomes 600, and the next tick sees 600
    // >= 600 and goes back to 0.
    bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 2);
}

} // namespace mirevo
