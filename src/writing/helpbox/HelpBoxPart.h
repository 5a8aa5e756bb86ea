#pragma once
#include "docframe/FramePart.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include <QComboBox>
class QKeyEvent;

#include "writing/helpbox/HelpCharacter.h"
namespace mirevo {

// When the tour's steps run. The default runs them on Qt timers; tests
// drive time themselves.
class TourClock {
public:
    virtual ~TourClock() = default;
    // Runs fn after ms milliseconds unless context is gone by then.
    virtual void After(int ms, QObject *context, std::function<void()> fn) = 0;
};

// The "How do I ... ?" boxes (beside the compose panes and on the File
// page): typing completes a topic, Enter or a chosen topic plays a guided
// tour with the help character, other questions go to the help index.
// Installed after the compose editor.
class HelpBoxPart : public QObject, public FramePart {
    Q_OBJECT
public:
    using HelpIndex = std::function<void(const QString &text)>;

    static const QStringList &Topics();
    static QString Prompt();

    // showHelpIndex: the host's help index; clock: null for real time.
    HelpBoxPart(TQWDocFrm &frame, HelpIndex showHelpIndex = {}, TourClock *clock = nullptr);
    ~HelpBoxPart() override;

    QComboBox *Box() const { return m_box; }          // in helpbox
    QComboBox *FileBox() const { return m_fileBox; }  // TntComboBox1 on the File page

    // Plays the tour the text asks for; true when one started, otherwise
    // the text went to the help index.
    bool PlayAssistantTour(const QString &text);
    void StopTour();
    bool TourRunning() const { return m_character != nullptr; }
    HelpCharacter *Character() const { return m_character; }

    void PageLeaving(int page) override;
    void BeforeDestruction() override;

signals:
    void TourFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Step {
        int delay; // milliseconds after the previous step
        std::function<void()> run;
    };
    QComboBox *makeBox(QWidget *parent, const QString &name);
    bool helpboxKeyPress(QComboBox *box, QKeyEvent *event);
    void helpboxSelect(QComboBox *box, int index);
    void runSteps(std::vector<Step> steps);
    void runStep(quint64 tour, size_t index);
    void finishTour();
    QPoint nearLowerRight() const;
    void moveToButton(QWidget *button, int dx, int dy);

    HelpIndex m_showHelpIndex;
    std::unique_ptr<TourClock> m_ownClock;
    TourClock *m_clock;
    QPointer<QComboBox> m_box, m_fileBox;
    QPointer<HelpCharacter> m_character;
    std::vector<Step> m_steps;
    quint64 m_tour = 0;
};

} // namespace mirevo
