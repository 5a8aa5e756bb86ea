/*
 * Adds a checkable Split View button to the compose toolbar. Pressing it snapshots the compose
 * document into a read-only HtmlView at the top of comletop, after recording comletop's visibility
 * and height limits. Releasing the button, destroying the part and BeforeDestruction all call
 * release(), which deletes the copy and restores that recorded state. While the copy exists, an
 * event filter swallows Ctrl-letter editing shortcuts aimed at it.
 */
#include "writing/splitview/SplitViewPart.h"

#include "docframe/TQWDocFrm.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/Caret.h"
#include "engine/view/HtmlView.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace mirevo {

SplitViewPart::SplitViewPart(TQWDocFrm &frame) : FramePart(frame)
{
    // The language-tools bar is not built yet; the toggle stands on the
    // compose toolbar beside Full Screen.
    if (frame.composertools) {
        // Without a compose toolbar no button exists, but splitviewbtnClick can still be called
        // directly.
        m_button = new QToolButton(frame.composertools);
        m_button->setObjectName(QStringLiteral("splitviewbtn"));
        m_button->setText(tr("Split View"));
        m_button->setToolTip(tr("Split View"));
        m_button->setCheckable(true);
        frame.composertools->addWidget(m_button);
        TQWDocFrm::MarkButtonWired(m_button);
        connect(m_button, &QToolButton::toggled, this, &SplitViewPart::splitviewbtnClick);
    }
}

SplitViewPart::~SplitViewPart()
{
    // release() does nothing once m_copy is null, so running it both here and in BeforeDestruction
    // is harmless.
    release();
}

void SplitViewPart::BeforeDestruction()
{
    release();
}

void SplitViewPart::splitviewbtnClick(bool down)
{
    if (!down) {
        release();
        return;
    }
    TQWDocFrm &f = Frame();
    // A second press while a copy exists is ignored, so the first snapshot is kept.
    if (m_copy || !f.comletop || !f.com_le)
        return;
    engine::Document *doc = f.ComposeDocument();
    engine::Element *root = doc ? doc->documentElement() : nullptr;
    // Only the root's inner HTML is copied, wrapped in a bare HTML tag, so attributes on the root
    // element itself are lost.
    const QString html = QStringLiteral("<HTML>") + (root ? root->innerHTML() : QString()) + QStringLiteral("</HTML>");

    // Recorded before anything changes, so release() can put comletop back as it was.
    m_topWasVisible = !f.comletop->isHidden();
    m_splitWasVisible = f.comletopsplit && !f.comletopsplit->isHidden();
    m_topMin = f.comletop->minimumHeight();
    m_topMax = f.comletop->maximumHeight();

    auto *copy = new engine::HtmlView(f.comletop);
    copy->setObjectName(QStringLiteral("com_le_copy"));
    // Sharing the provider and the editor's URL lets the copy resolve pictures and relative
    // addresses as the editor does.
    copy->setResourceProvider(f.com_le->resourceProvider());
    copy->setEditable(false);
    copy->installEventFilter(this);
    copy->setHtml(html, f.com_le->url());
    if (engine::Document *cd = copy->document(); cd && cd->body()) {
        engine::Element *body = cd->body();
        QString style = body->getAttribute(u"style");
        // A semicolon is added first, e.g. "color: red" becomes "color: red;background-color:
        // #FEFFF2".
        if (!style.isEmpty() && !style.trimmed().endsWith(u';'))
            style += u';';
        body->setAttribute(QStringLiteral("style"), style + QStringLiteral("background-color: #FEFFF2"));
        body->setAttribute(QStringLiteral("contenteditable"), QStringLiteral("false"));
    }
    // The copy is read, not written: no caret stands in it.
    if (engine::Caret *caret = copy->caret())
        caret->hide();
    m_copy = copy;

    if (!f.comletop->layout())
        new QVBoxLayout(f.comletop);
    auto *column = qobject_cast<QBoxLayout *>(f.comletop->layout());
    // The copy goes first in a box layout with stretch 1; any other layout gets it appended.
    if (column)
        column->insertWidget(0, copy, 1);
    else
        f.comletop->layout()->addWidget(copy);
    // Whatever stood in comletop keeps its height below the copy.
    const int below = !m_topWasVisible ? 0 : m_topMax < QWIDGETSIZE_MAX ? m_topMax : f.comletop->height();
    f.comletop->setFixedHeight(CopyHeight + below);
    f.comletop->show();
    if (f.comletopsplit)
        f.comletopsplit->show();
}

void SplitViewPart::release()
{
    if (!m_copy)
        return;
    TQWDocFrm &f = Frame();
    engine::HtmlView *copy = m_copy;
    // Cleared before the deletion, so a second call during the teardown finds no copy.
    m_copy = nullptr;
    copy->removeEventFilter(this);
    if (f.comletop && f.comletop->layout())
        f.comletop->layout()->removeWidget(copy);
    delete copy;
    if (f.comletop) {
        // Undoes the setFixedHeight from the press by restoring both recorded limits.
        f.comletop->setMinimumHeight(m_topMin);
        f.comletop->setMaximumHeight(m_topMax);
        // What stood there before may have been closed meanwhile.
        bool holdsMore = false;
        // The copy has already been deleted, so only widgets that were there before, or added
        // since, are counted.
        for (QWidget *w : f.comletop->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            holdsMore = holdsMore || !w->isHidden();
        f.comletop->setVisible(m_topWasVisible && holdsMore);
    }
    if (f.comletopsplit)
        f.comletopsplit->setVisible(m_splitWasVisible);
    if (m_button && m_button->isChecked()) {
        // Signals are blocked so unchecking does not call splitviewbtnClick and release() again.
        const QSignalBlocker quiet(m_button);
        m_button->setChecked(false);
    }
}

bool SplitViewPart::eventFilter(QObject *watched, QEvent *event)
{
    // The editor's shortcuts Ctrl+N, B, I, U, R, F, L, O do nothing in the copy.
    if (watched == m_copy && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        static const int blocked[] = {Qt::Key_N, Qt::Key_B, Qt::Key_I, Qt::Key_U,
                                      Qt::Key_R, Qt::Key_F, Qt::Key_L, Qt::Key_O};
        if ((key->modifiers() & Qt::ControlModifier) && std::find(std::begin(blocked), std::end(blocked), key->key()) != std::end(blocked)) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mirevo
