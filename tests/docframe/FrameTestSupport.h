#pragma once
// Small stand-ins for the parts, panes and views that plug into the
// document frame, recording what the frame asks of them.
#include "docframe/ComposePane.h"
#include "docframe/DocPageView.h"
#include "docframe/FramePart.h"
#include "docframe/TQWDocFrm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QVBoxLayout>

namespace mirevo {

// Writes frame state the way its owner would, for tests of a frame built
// without that owner (or to stand for it).
struct FrameStateTestAccess {
    static void setDirection(TQWDocFrm &f, bool rtl, const QString &language = {})
    {
        f.File().SetIsRtl(rtl);
        if (!language.isEmpty())
            f.File().SetDocLangCode(language);
    }
    static void setLanguage(TQWDocFrm &f, const DocumentLanguage &language) { f.File().SetLanguage(language); }
    // The autosave clock counts from here.
    static void setOpenTime(TQWDocFrm &f, const QDateTime &t) { f.File().SetOpenTime(t); }
    // What the lifecycle does once a save wrote the file.
    static void saved(TQWDocFrm &f) { f.Changes().Saved(); }
};

} // namespace mirevo

namespace mirevo::test {

// Runs the deferred deletes and timers that are due.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Writes every hook call into a shared log as "<name>:<hook>:<args>".
class RecordingPart : public FramePart {
public:
    RecordingPart(TQWDocFrm &frame, QStringList *log, QString name = QStringLiteral("part"))
        : FramePart(frame), m_log(log), m_name(std::move(name)) {}
    ~RecordingPart() override { *m_log << m_name + QStringLiteral(":destroyed"); }

    void PageLeaving(int page) override { *m_log << m_name + QStringLiteral(":leaving:%1").arg(page); }
    void PageEntering(int page, int left) override
    {
        *m_log << m_name + QStringLiteral(":entering:%1:%2").arg(page).arg(left);
    }
    void PageEntered(int page, int left) override
    {
        *m_log << m_name + QStringLiteral(":entered:%1:%2").arg(page).arg(left);
    }
    void BeforeDestruction() override
    {
        *m_log << m_name + QStringLiteral(":before:%1").arg(Frame().ComposerAtHome() ? "home" : "away");
    }

private:
    QStringList *m_log;
    QString m_name;
};

class RecordingPane : public ComposePane {
public:
    using ComposePane::ComposePane;
    QList<int> refreshed;
    bool closing = false;
    void RefreshSelection(int code) override { refreshed << code; }
    void PaneClosing() override { closing = true; }
};

// A view with a content panel and an (initially empty) heading panel.
class FakeView : public DocPageView {
public:
    explicit FakeView(QWidget *parent) : DocPageView(parent)
    {
        auto *l = new QVBoxLayout(this);
        heading = new QWidget(this);
        content = new QWidget(this);
        l->addWidget(heading);
        l->addWidget(content, 1);
    }
    QWidget *ContentPanel() override { return content; }
    QWidget *HeadingPanel() override { return heading; }
    void InitView() override { ++inits; }
    void RefreshView() override { ++refreshes; }
    void PageLeft() override { ++leftCount; }

    QWidget *heading = nullptr;
    QWidget *content = nullptr;
    int inits = 0, refreshes = 0, leftCount = 0;
};

} // namespace mirevo::test
