#pragma once
// The Research view's "Transcription Player" tab: a list of recordings,
// Play, Pause and Stop, a position bar with the elapsed time, volume and
// speed bars, and two buttons that jump back, or play on, a chosen number
// of seconds, while the writer types the transcript in the compose editor
// beside it. Clicking the tab's buttons and bars leaves the keyboard with
// the compose editor.
//
// The Research view hosts it through the player module (ViewModules.h):
// it makes the tab, tells it when the Research page comes on view or is
// left (Timer1 runs only while it is on view) and frees the player when
// the document is released (FreeAudioPlayer).
#include "research/player/TcbAudioPlay.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace mirevo {

class TQWDocFrm;

class TranscriptionPlayerTab : public QWidget {
    Q_OBJECT
public:
    // Messages go to the frame's message list (none without a frame).
    explicit TranscriptionPlayerTab(TQWDocFrm *frame, QWidget *parent = nullptr);
    ~TranscriptionPlayerTab() override;

    // ---- form components ----
    QListWidget *tpfilelist = nullptr;
    QPushButton *AAddtpfiles = nullptr, *Removetpfiles = nullptr, *removeallbtn = nullptr;
    QPushButton *btnPlay = nullptr, *btnPause = nullptr, *btnStop = nullptr;
    QPushButton *playdurationbtn = nullptr, *backdurationbtn = nullptr;
    QSpinBox *durationedit = nullptr;
    QSlider *tbarposition = nullptr, *tbarVolume = nullptr, *sspeedbar = nullptr;
    QLabel *lblPosition = nullptr, *Label1 = nullptr, *lblDuration = nullptr;
    QTimer *Timer1 = nullptr;

    // ---- state ----
    // The player: none until the first Play (and after Stop).
    QPointer<TcbAudioPlay> AudioPlayer;
    // The list text of the file last started with Play.
    QString CurrentTrack;
    bool ClockTimeFormat = true;
    bool PlayerCanSeek = false;
    // Keep the bars' change handlers quiet while the program moves them.
    bool PositionUpdating = false;
    bool VolumeResetting = false;

    // ---- operations ----
    // Frees any player and opens fileName on the first output; false (and
    // the reason in the message list) when it can't be opened.
    bool OpenAudioPlayer(const QString &fileName);
    QString FormatMediaTime(qint64 time) const;
    // "hh:nn:ss:zzz" of a media time (100 ns units), else the number.
    static QString FormatMediaTime(qint64 time, bool clock);
    void UpdatePlayerPosition();
    void UpdatePlayerControls();
    // Frees the player, if any, without stopping it first.
    void FreeAudioPlayer();
    // The Research page came on view / was left.
    void PageShown();
    void PageLeft();

    // ---- handlers ----
    void AAddtpfilesClick();
    void RemovetpfilesClick();
    void removeallbtnClick();
    void btnPlayClick();
    void btnPauseClick();
    void btnStopClick();
    void tpfilelistDblClick();
    void tbarpositionChange();
    void tbarVolumeChange();
    void sspeedbarChange();
    void durationeditChange();
    void playdurationbtnClick();
    void backdurationbtnClick();
    void Timer1Timer();

    // The open dialog of "Add File" (the chosen files; none when
    // cancelled). Tests replace it.
    using OpenFilesDialog = std::function<QStringList()>;
    void SetOpenFilesDialog(OpenFilesDialog dialog) { m_openDialog = std::move(dialog); }
    // Where the tab's messages go (the frame's message list unless set).
    void SetMessageSink(std::function<void(const QString &)> sink) { m_say = std::move(sink); }

    static const char *AddFileFilter;
    static const char *AddFileTitle;

signals:
    // A message the tab showed (tests).
    void MessageShown(const QString &text);

private:
    void say(const QString &text);
    QListWidgetItem *selectedItem() const;
    bool listed(const QString &text) const;
    void playerFailed(int code, const QString &text);
    void capabilitiesKnown();
    void showRate(double rate);
    QStringList askForFiles();

    QPointer<TQWDocFrm> m_frame;
    OpenFilesDialog m_openDialog;
    std::function<void(const QString &)> m_say;
    QString m_lastFolder;
};

} // namespace mirevo
