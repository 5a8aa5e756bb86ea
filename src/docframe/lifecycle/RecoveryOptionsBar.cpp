/*
 * Shows the recovery options bar in a frame's top panel when the frame was opened from a recovered
 * file. The recovery list is searched for the document that the recovered file stands for, and
 * that document's path is shown. Four buttons are wired to DocumentLifecycle actions, and a
 * successful action closes the panel. ShowRecoveryOptions replaces any earlier bar and builds the
 * new one. It must call ShowRecoveredFileInfo after construction, because that call fills the path
 * field and disables the buttons that have no file to act on.
 */
#include "docframe/lifecycle/RecoveryOptionsBar.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "docframe/lifecycle/RecoveryList.h"
#include "services/AppFolders.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>

namespace mirevo {

QString RecoveredFileOwner(const QString &recoveryPath, const QString &recoveredDocsFolder)
{
    const RecoveryList list = RecoveryList::load(RecoveryListPath(recoveredDocsFolder));
    const int line = list.findByRecovery(recoveryPath);
    if (line < 0)
        return {};
    const QString doc = list.entries().at(line).documentPath;
    // The "FN" result stands for a listed document whose file is gone. ShowRecoveredFileInfo tests
    // for exactly this string.
    return QFileInfo::exists(doc) ? doc : QStringLiteral("FN");
}

Tqw_adroptionsfrm::Tqw_adroptionsfrm(TQWDocFrm &frame, DocumentLifecycle &lifecycle, const QString &userSavedPath,
                                     QWidget *parent)
    : QWidget(parent), UserSavedPath(userSavedPath), m_frame(frame), m_lifecycle(lifecycle)
{
    setObjectName(QStringLiteral("Tqw_adroptionsfrm"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(tr("Recovered unsaved file"), this));
    ufilenameEdit = new QLineEdit(this);
    ufilenameEdit->setObjectName(QStringLiteral("ufilenameEdit"));
    ufilenameEdit->setReadOnly(true);
    ufilenameEdit->setToolTip(tr("This file was last saved by the user to this location"));
    row->addWidget(ufilenameEdit, 1);
    auto button = [&](QToolButton *&b, const char *name, const QString &text, const QString &hint) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        row->addWidget(b);
    };
    button(deletebtn, "deletebtn", tr("Delete This"), tr("Delete this unsaved file."));
    button(saveasbtn, "saveasbtn", tr("Save This As"), tr("Save this file under another name"));
    button(openbtn, "openbtn", tr("Open"), tr("Open the file last saved by the user."));
    button(overwritebtn, "overwritebtn", tr("Over write "), tr("Over write the file last saved by the user with this file."));

    // The bar closes only when the outcome is Saved. After a Cancelled or Failed save the options
    // stay up, so the user can try again.
    connect(saveasbtn, &QToolButton::clicked, this, [this] {
        if (m_lifecycle.Save() == SaveOutcome::Saved)
            done();
    });
    connect(overwritebtn, &QToolButton::clicked, this, [this] {
        // The save goes to UserSavedPath as given. This button is disabled whenever UserSavedPath
        // is empty or "FN".
        if (m_lifecycle.SaveOver(UserSavedPath) == SaveOutcome::Saved)
            done();
    });
    connect(openbtn, &QToolButton::clicked, this, [this] {
        // The edit holds UserSavedPath itself only in the case where this button stays enabled.
        const QString path = ufilenameEdit->text();
        // The file name decides the kind, ignoring case. For example, "/docs/Report.qwdoc" opens
        // as 'e', while any other name opens as 'f'.
        emit m_lifecycle.openInNewTab(path, path.endsWith(QLatin1String(".QWDOC"), Qt::CaseInsensitive) ? 'e' : 'f');
    });
    // The default answer is No, so dismissing the box keeps the document.
    ConfirmDiscardEdits = [this] {
        return QMessageBox::question(this, tr("Delete This"),
                                     tr("This document was changed after it was recovered. Delete it with those "
                                        "changes?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    connect(deletebtn, &QToolButton::clicked, this, [this] {
        // The question is asked only when the frame has changes other than the Recovered mark. If
        // ConfirmDiscardEdits is empty, the file is deleted without asking.
        if (m_frame.Changes().ModifiedApartFrom(ModifiedState::Change::Recovered) && ConfirmDiscardEdits
            && !ConfirmDiscardEdits())
            return;
        // The list line goes first. Discarding the changes then leaves nothing pointing at the
        // recovery file.
        m_lifecycle.RemoveFromRecoveryList();
        m_lifecycle.DiscardChanges();
        m_frame.ShowDocMessage(tr("Unsaved file deleted"));
        done();
        // The tab goes after this click has been handled.
        QPointer<DocumentLifecycle> life = &m_lifecycle;
        // The QPointer makes the deferred call do nothing if the lifecycle has been destroyed
        // before it runs.
        m_frame.Defer([life] {
            if (life)
                emit life->closeTabRequested();
        });
    });
}

void Tqw_adroptionsfrm::ShowRecoveredFileInfo()
{
    // An empty path means the document was never saved, and "FN" means its file is gone. In both
    // cases Open and Over write have no target.
    if (UserSavedPath.isEmpty() || UserSavedPath == QLatin1String("FN")) {
        ufilenameEdit->setText(UserSavedPath.isEmpty() ? tr("File has not been saved by the user")
                                                       : tr("Cannot find the file saved by the user"));
        openbtn->setEnabled(false);
        overwritebtn->setEnabled(false);
    } else {
        ufilenameEdit->setText(UserSavedPath);
    }
}

void Tqw_adroptionsfrm::done() { m_frame.CloseTopPanelMsg(); }

void ShowRecoveryOptions(TQWDocFrm &frame, DocumentLifecycle &lifecycle)
{
    // A frame without a top panel gets no bar.
    if (!frame.comletop)
        return;
    const QString folder = CurrentRecoveryFolder();
    // OpenedPath is the recovered file, whether or not this frame writes it.
    const QString owner = RecoveredFileOwner(frame.File().OpenedPath(), folder);
    // Only direct children are removed, so showing the bar again replaces the old bar instead of
    // stacking a second one.
    for (auto *old : frame.comletop->findChildren<Tqw_adroptionsfrm *>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto *bar = new Tqw_adroptionsfrm(frame, lifecycle, owner, frame.comletop);
    bar->ShowRecoveredFileInfo();
    // A layout is created on first use if the panel has none.
    if (!frame.comletop->layout())
        new QHBoxLayout(frame.comletop);
    frame.comletop->layout()->setContentsMargins(0, 0, 0, 0);
    frame.comletop->layout()->addWidget(bar);
    // The panel height is the bar's preferred height plus 2 pixels.
    frame.comletop->setFixedHeight(bar->sizeHint().height() + 2);
    frame.comletop->show();
}

} // namespace mirevo
