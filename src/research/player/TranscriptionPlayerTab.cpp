/*
 * Builds the tab's widgets, wires each one to its handler and keeps at most one TcbAudioPlay at a
 * time in AudioPlayer. Add File fills the list. Play opens the selected file when there is no
 * player, starts it and starts Timer1, which polls the position into the bar and label. Stop frees
 * the player, so the next Play opens the selected file anew. A failure arrives through Failed, and
 * the player is dropped after that event. PositionUpdating and VolumeResetting keep the bar
 * handlers from sending the program's own bar moves back to the player.
 */
#include "research/player/TranscriptionPlayerTab.h"

#include "docframe/TQWDocFrm.h"
#include "services/AppFolders.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace mirevo {

namespace {

// Ten seconds from durationedit becomes 10 * 10,000,000 = 100,000,000 units in the two seconds
// buttons.
constexpr qint64 UnitsPerSecond = 10000000; // media time: 100 ns units

// Makes a child button carrying the given object name; the parent widget owns and deletes it.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // A click leaves the keyboard with the compose editor beside the tab.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// A horizontal slider over min..max inclusive, reachable by Tab only, like the buttons.
QSlider *bar(const QString &name, int min, int max, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setFocusPolicy(Qt::TabFocus);
    return s;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

// A Qt name filter: entries separated by ";;", each a caption followed by its patterns in
// parentheses.
const char *TranscriptionPlayerTab::AddFileFilter =
    "Mp3 Files (*.mp3);;Wav Files (*.wav);;Windows Media Files (*.wma);;All Files (*)";
const char *TranscriptionPlayerTab::AddFileTitle = "Select files to add to player";

// Every widget is parented to the tab, so Qt deletes them with it.
TranscriptionPlayerTab::TranscriptionPlayerTab(TQWDocFrm *frame, QWidget *parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("TranscriptionPlayer"));
    auto *column = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    AAddtpfiles = button(QStringLiteral("AAddtpfiles"), QStringLiteral("Add File"), this);
    Removetpfiles = button(QStringLiteral("Removetpfiles"), QStringLiteral("Remove File"), this);
    removeallbtn = button(QStringLiteral("removeallbtn"), QStringLiteral("Remove All"), this);
    fileRow->addWidget(AAddtpfiles);
    fileRow->addWidget(Removetpfiles);
    fileRow->addWidget(removeallbtn);
    fileRow->addStretch(1);
    column->addLayout(fileRow);

    tpfilelist = new QListWidget(this);
    tpfilelist->setObjectName(QStringLiteral("tpfilelist"));
    tpfilelist->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Picking a file leaves the keyboard with the compose editor too.
    tpfilelist->setFocusPolicy(Qt::TabFocus);
    column->addWidget(tpfilelist, 1);

    auto *playRow = new QHBoxLayout;
    btnPlay = button(QStringLiteral("btnPlay"), QStringLiteral("Play"), this);
    btnPause = button(QStringLiteral("btnPause"), QStringLiteral("Pause"), this);
    btnStop = button(QStringLiteral("btnStop"), QStringLiteral("Stop"), this);
    backdurationbtn = button(QStringLiteral("backdurationbtn"), QStringLiteral("Back 10 Seconds"), this);
    playdurationbtn = button(QStringLiteral("playdurationbtn"), QStringLiteral("Play 10 Seconds"), this);
    durationedit = new QSpinBox(this);
    durationedit->setObjectName(QStringLiteral("durationedit"));
    // The captions say "10 Seconds" because durationeditChange only runs on later changes, not for
    // this first value.
    durationedit->setRange(1, 1000);
    durationedit->setValue(10);
    for (QWidget *w : {static_cast<QWidget *>(btnPlay), static_cast<QWidget *>(btnPause),
                       static_cast<QWidget *>(btnStop)})
        playRow->addWidget(w);
    playRow->addSpacing(12);
    playRow->addWidget(backdurationbtn);
    playRow->addWidget(durationedit);
    playRow->addWidget(playdurationbtn);
    playRow->addStretch(1);
    column->addLayout(playRow);

    // The position bar holds a percentage of the duration, 0 to 100.
    tbarposition = bar(QStringLiteral("tbarposition"), 0, 100, this);
    column->addWidget(tbarposition);
    auto *timeRow = new QHBoxLayout;
    lblPosition = label(QStringLiteral("lblPosition"), FormatMediaTime(0, true), this);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("of"), this);
    lblDuration = label(QStringLiteral("lblDuration"), FormatMediaTime(0, true), this);
    timeRow->addWidget(lblPosition);
    timeRow->addWidget(Label1);
    timeRow->addWidget(lblDuration);
    timeRow->addStretch(1);
    column->addLayout(timeRow);

    auto *levelRow = new QHBoxLayout;
    // The volume bar spans -10000 to 0 hundredths of a decibel, the range SetVolume takes, and
    // keeps its initial value 0 (full). The speed bar holds rate * 100: 1..250 matches MinRate
    // 0.01..MaxRate 2.5, and 100 is normal speed.
    tbarVolume = bar(QStringLiteral("tbarVolume"), -10000, 0, this);
    sspeedbar = bar(QStringLiteral("sspeedbar"), 1, 250, this);
    sspeedbar->setValue(100);
    levelRow->addWidget(label(QStringLiteral("volumelbl"), QStringLiteral("Volume"), this));
    levelRow->addWidget(tbarVolume, 1);
    levelRow->addSpacing(12);
    levelRow->addWidget(label(QStringLiteral("speedlbl"), QStringLiteral("Speed"), this));
    levelRow->addWidget(sspeedbar, 1);
    column->addLayout(levelRow);

    // Polls the position every 50 ms. It is started by Play, a seconds play and PageShown, and
    // stopped by FreeAudioPlayer, playerFailed and PageLeft.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);

    // These stay disabled until UpdatePlayerControls finds a listed file.
    for (QWidget *w : {static_cast<QWidget *>(btnPlay), static_cast<QWidget *>(btnPause),
                       static_cast<QWidget *>(btnStop), static_cast<QWidget *>(durationedit),
                       static_cast<QWidget *>(backdurationbtn), static_cast<QWidget *>(playdurationbtn)})
        w->setEnabled(false);

    connect(AAddtpfiles, &QPushButton::clicked, this, &TranscriptionPlayerTab::AAddtpfilesClick);
    connect(Removetpfiles, &QPushButton::clicked, this, &TranscriptionPlayerTab::RemovetpfilesClick);
    connect(removeallbtn, &QPushButton::clicked, this, &TranscriptionPlayerTab::removeallbtnClick);
    connect(btnPlay, &QPushButton::clicked, this, &TranscriptionPlayerTab::btnPlayClick);
    connect(btnPause, &QPushButton::clicked, this, &TranscriptionPlayerTab::btnPauseClick);
    connect(btnStop, &QPushButton::clicked, this, &TranscriptionPlayerTab::btnStopClick);
    connect(tpfilelist, &QListWidget::itemDoubleClicked, this, &TranscriptionPlayerTab::tpfilelistDblClick);
    connect(tbarposition, &QSlider::valueChanged, this, &TranscriptionPlayerTab::tbarpositionChange);
    connect(tbarVolume, &QSlider::valueChanged, this, &TranscriptionPlayerTab::tbarVolumeChange);
    connect(sspeedbar, &QSlider::valueChanged, this, &TranscriptionPlayerTab::sspeedbarChange);
    connect(durationedit, &QSpinBox::valueChanged, this, &TranscriptionPlayerTab::durationeditChange);
    connect(playdurationbtn, &QPushButton::clicked, this, &TranscriptionPlayerTab::playdurationbtnClick);
    connect(backdurationbtn, &QPushButton::clicked, this, &TranscriptionPlayerTab::backdurationbtnClick);
    connect(Timer1, &QTimer::timeout, this, &TranscriptionPlayerTab::Timer1Timer);

    // The real file dialog by default; SetOpenFilesDialog replaces it.
    m_openDialog = [this] { return askForFiles(); };
}

// Timer1 is a child that QObject deletes after this body, so FreeAudioPlayer can still stop it
// here.
TranscriptionPlayerTab::~TranscriptionPlayerTab() { FreeAudioPlayer(); }

// Opens in the folder of the last added file, else DocumentsFolder. Several existing files can be
// chosen, and a cancel returns an empty list.
QStringList TranscriptionPlayerTab::askForFiles()
{
    QFileDialog dialog(this, QString::fromLatin1(AddFileTitle),
                       m_lastFolder.isEmpty() ? DocumentsFolder : m_lastFolder);
    dialog.setNameFilter(QString::fromLatin1(AddFileFilter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// A sink set with SetMessageSink takes precedence over the frame; with neither, the text goes
// nowhere. MessageShown is emitted in every case.
void TranscriptionPlayerTab::say(const QString &text)
{
    if (m_say)
        m_say(text);
    else if (m_frame)
        m_frame->ShowDocMessage(text);
    emit MessageShown(text);
}

// Prefers the current item when it is also selected, else the first of selectedItems(); null when
// nothing is selected.
QListWidgetItem *TranscriptionPlayerTab::selectedItem() const
{
    QListWidgetItem *current = tpfilelist->currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QListWidgetItem *> selected = tpfilelist->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// An exact, case-sensitive text match over every row.
bool TranscriptionPlayerTab::listed(const QString &text) const
{
    for (int i = 0; i < tpfilelist->count(); ++i)
        if (tpfilelist->item(i)->text() == text)
            return true;
    return false;
}

// ---- operations ----

QString TranscriptionPlayerTab::FormatMediaTime(qint64 time, bool clock)
{
    // A worked example: 36,615,004,999 units plus 5,000, divided by 10,000, gives 3,661,500 ms,
    // which prints "01:01:01:500". A negative time prints all zeros.
    if (!clock)
        return QString::number(time);
    // To the nearest millisecond; hours go on past a day.
    const qint64 ms = time >= 0 ? (time + 5000) / 10000 : 0;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Uses ClockTimeFormat, which OpenAudioPlayer sets from the player's time format.
QString TranscriptionPlayerTab::FormatMediaTime(qint64 time) const { return FormatMediaTime(time, ClockTimeFormat); }

bool TranscriptionPlayerTab::OpenAudioPlayer(const QString &fileName)
{
    // Setting the bar before opening leaves it at 1.0 even when opening fails. showRate blocks the
    // bar's signal, so no SetRate is sent.
    FreeAudioPlayer();
    // A new player plays at normal speed, and the bar shows it.
    showRate(1.0);
    try {
        // Device 0 is the first of AudioDevices(), or the default output when none are listed.
        // Only a missing output throws here; a failure later in the open comes through Failed.
        AudioPlayer = new TcbAudioPlay(this, 0, fileName);
    } catch (const EcbAudioPlayError &e) {
        say(QStringLiteral("Cannot play %1: %2").arg(fileName, e.Text));
        return false;
    }
    connect(AudioPlayer, &TcbAudioPlay::Failed, this, &TranscriptionPlayerTab::playerFailed);
    connect(AudioPlayer, &TcbAudioPlay::CapabilitiesChanged, this, &TranscriptionPlayerTab::capabilitiesKnown);
    connect(AudioPlayer, &TcbAudioPlay::RateChanged, this, &TranscriptionPlayerTab::showRate);
    ClockTimeFormat = AudioPlayer->GetTimeFormat() == TcbAudioPlay::TimeFormatMediaTime;
    // This is often still false: seeking and the duration become known later, through
    // capabilitiesKnown.
    PlayerCanSeek = AudioPlayer->Capabilities() & TcbAudioPlay::CanSeekAbsolute;
    return true;
}

// The QPointer is null after playerFailed, and deleting null does nothing. The timer stops first
// so Timer1Timer can't poll a deleted player.
void TranscriptionPlayerTab::FreeAudioPlayer()
{
    Timer1->stop();
    delete AudioPlayer.data();
    AudioPlayer = nullptr;
    PlayerCanSeek = false;
}

void TranscriptionPlayerTab::UpdatePlayerPosition()
{
    // The old guard value is restored rather than cleared, so a call from inside a guarded section
    // keeps the guard on.
    const bool wasUpdating = PositionUpdating;
    PositionUpdating = true;
    if (!AudioPlayer) {
        tbarposition->setValue(0);
        lblPosition->setText(FormatMediaTime(0));
    } else {
        const qint64 position = AudioPlayer->GetPosition();
        const qint64 duration = AudioPlayer->Duration();
        if ((AudioPlayer->Capabilities() & TcbAudioPlay::CanGetDuration) && duration > 0)
            tbarposition->setValue(int(double(position * 100) / double(duration)));
        lblPosition->setText(FormatMediaTime(position));
    }
    PositionUpdating = wasUpdating;
}

void TranscriptionPlayerTab::UpdatePlayerControls()
{
    // A selected item implies a non-empty list, so this is true exactly when the list has rows.
    const bool files = selectedItem() || tpfilelist->count() > 0;
    for (QWidget *w : {static_cast<QWidget *>(btnPlay), static_cast<QWidget *>(btnStop),
                       static_cast<QWidget *>(btnPause), static_cast<QWidget *>(durationedit),
                       static_cast<QWidget *>(backdurationbtn), static_cast<QWidget *>(playdurationbtn)})
        w->setEnabled(files);
    const bool knowsDuration = AudioPlayer && (AudioPlayer->Capabilities() & TcbAudioPlay::CanGetDuration);
    lblDuration->setText(FormatMediaTime(knowsDuration ? AudioPlayer->Duration() : 0));
    const bool wasResetting = VolumeResetting;
    // The bar returns to 0 on every call. The guard stops tbarVolumeChange from passing this move
    // to the player.
    VolumeResetting = true;
    tbarVolume->setValue(0);
    VolumeResetting = wasResetting;
    UpdatePlayerPosition();
}

void TranscriptionPlayerTab::PageShown()
{
    // The timer only restarts when there is a player to poll.
    if (AudioPlayer && !Timer1->isActive())
        Timer1->start();
    UpdatePlayerPosition();
}

void TranscriptionPlayerTab::PageLeft() { Timer1->stop(); }

// ---- the player's reports ----

void TranscriptionPlayerTab::playerFailed(int, const QString &text)
{
    // The pointer is cleared before the message and the control update, so both see no player. The
    // code argument is not used.
    TcbAudioPlay *player = AudioPlayer;
    if (!player)
        return;
    const QString file = player->FileName();
    // The player is still in its own signal: it goes after the event.
    AudioPlayer = nullptr;
    PlayerCanSeek = false;
    Timer1->stop();
    // The player is still emitting Failed, so deleting it now would destroy the sender mid-signal;
    // deleteLater waits for the event loop.
    player->deleteLater();
    say(QStringLiteral("Cannot play %1: %2").arg(file, text));
    UpdatePlayerControls();
}

void TranscriptionPlayerTab::capabilitiesKnown()
{
    if (!AudioPlayer)
        return;
    PlayerCanSeek = AudioPlayer->Capabilities() & TcbAudioPlay::CanSeekAbsolute;
    const bool knowsDuration = AudioPlayer->Capabilities() & TcbAudioPlay::CanGetDuration;
    lblDuration->setText(FormatMediaTime(knowsDuration ? AudioPlayer->Duration() : 0));
}

void TranscriptionPlayerTab::showRate(double rate)
{
    // Blocking the bar's signals keeps sspeedbarChange from sending this rate back to SetRate.
    // Example: 0.75 becomes 75.
    const QSignalBlocker quiet(sspeedbar);
    sspeedbar->setValue(int(std::lround(rate * 100)));
}

// ---- handlers ----

void TranscriptionPlayerTab::AAddtpfilesClick()
{
    // A file already listed is added again, so the list can hold duplicates.
    const QStringList files = m_openDialog ? m_openDialog() : QStringList();
    for (const QString &file : files)
        tpfilelist->addItem(file);
    if (!files.isEmpty())
        m_lastFolder = QFileInfo(files.last()).absolutePath();
    UpdatePlayerControls();
}

void TranscriptionPlayerTab::RemovetpfilesClick()
{
    const QList<QListWidgetItem *> selected = tpfilelist->selectedItems();
    // One stop is enough: it frees the single player.
    for (QListWidgetItem *item : selected)
        if (!CurrentTrack.isEmpty() && item->text() == CurrentTrack) {
            btnStopClick();
            break;
        }
    // Deleting an item also removes it from the list widget.
    qDeleteAll(selected);
    // A track no longer listed is no one's current track (Play would
    // otherwise refuse every file from now on).
    if (!listed(CurrentTrack))
        CurrentTrack.clear();
    UpdatePlayerControls();
}

void TranscriptionPlayerTab::removeallbtnClick()
{
    if (AudioPlayer)
        btnStopClick();
    tpfilelist->clear();
    CurrentTrack.clear();
    UpdatePlayerControls();
}

void TranscriptionPlayerTab::btnPlayClick()
{
    QListWidgetItem *item = selectedItem();
    // With a player open, this plays the open file whatever row is selected; the selection only
    // chooses the file to open.
    if (!item || (!CurrentTrack.isEmpty() && !listed(CurrentTrack)))
        return;
    const QString file = item->text();
    if (!AudioPlayer) {
        // Checked before opening, so a missing file gives a plain message instead of a back end
        // failure.
        if (!QFileInfo(file).isFile()) {
            say(QStringLiteral("Cannot find that file"));
            return;
        }
        if (!OpenAudioPlayer(file)) {
            UpdatePlayerControls();
            return;
        }
        UpdatePlayerControls();
        CurrentTrack = file;
    }
    AudioPlayer->Play();
    if (!Timer1->isActive())
        Timer1->start();
    // This clears a stop position left by a seconds play. Duration() is 0 until known, and a stop
    // position not after the start plays to the end, just as the duration itself does.
    AudioPlayer->SetStopPosition(AudioPlayer->Duration(), TcbAudioPlay::AbsolutePositioning);
}

void TranscriptionPlayerTab::tpfilelistDblClick() { btnPlayClick(); }

void TranscriptionPlayerTab::btnPauseClick()
{
    if (AudioPlayer)
        AudioPlayer->Pause();
    UpdatePlayerControls();
}

// The player is freed as well, so the next Play opens the file again from its start.
void TranscriptionPlayerTab::btnStopClick()
{
    if (AudioPlayer) {
        AudioPlayer->Stop();
        FreeAudioPlayer();
    }
    UpdatePlayerControls();
}

void TranscriptionPlayerTab::tbarpositionChange()
{
    if (PositionUpdating)
        return;
    // Example: 25 on the bar with a duration of 120,000,000 seeks to 30,000,000. Without seeking,
    // UpdatePlayerPosition moves the bar back to the real position.
    if (AudioPlayer && PlayerCanSeek)
        AudioPlayer->SetPosition(qint64(tbarposition->value()) * AudioPlayer->Duration() / 100,
                                 TcbAudioPlay::AbsolutePositioning);
    UpdatePlayerPosition();
}

void TranscriptionPlayerTab::tbarVolumeChange()
{
    // Bar value -2000 gives SetVolume the linear volume 10^(-1) = 0.1.
    if (AudioPlayer && !VolumeResetting)
        AudioPlayer->SetVolume(tbarVolume->value());
}

void TranscriptionPlayerTab::sspeedbarChange()
{
    if (!AudioPlayer)
        return;
    // Without a player the bar moves but nothing is applied, and OpenAudioPlayer resets it to 1.0.
    const double wanted = sspeedbar->value() / 100.0;
    const double used = AudioPlayer->SetRate(wanted);
    // When the player clamps or refuses the rate, the bar shows the rate actually in use.
    if (std::lround(used * 100) != sspeedbar->value())
        showRate(used);
}

void TranscriptionPlayerTab::durationeditChange()
{
    const QString n = QString::number(durationedit->value());
    backdurationbtn->setText(QStringLiteral("Back %1 Seconds").arg(n));
    playdurationbtn->setText(QStringLiteral("Play %1 Seconds").arg(n));
}

void TranscriptionPlayerTab::playdurationbtnClick()
{
    if (!AudioPlayer)
        return;
    // Paused or stopped, it plays the next seconds from where it stands.
    if (AudioPlayer->State() != TcbAudioPlay::Running) {
        AudioPlayer->Play();
        if (!Timer1->isActive())
            Timer1->start();
    }
    // At 5 s with 10 seconds chosen, this is 50,000,000 + 100,000,000 = 150,000,000. A stop
    // position past the end plays to the end.
    AudioPlayer->SetStopPosition(AudioPlayer->GetPosition() + durationedit->value() * UnitsPerSecond,
                                 TcbAudioPlay::AbsolutePositioning);
}

void TranscriptionPlayerTab::backdurationbtnClick()
{
    if (!AudioPlayer)
        return;
    // At 4 s, going back 10 seconds asks for -60,000,000; SetPosition moves a position before the
    // start to the start.
    AudioPlayer->SetPosition(AudioPlayer->GetPosition() - durationedit->value() * UnitsPerSecond,
                             TcbAudioPlay::AbsolutePositioning);
    UpdatePlayerPosition();
}

void TranscriptionPlayerTab::Timer1Timer()
{
    // Polling waits until the back end reports a duration.
    if (AudioPlayer && AudioPlayer->Duration() != 0)
        UpdatePlayerPosition();
}

} // namespace mirevo
