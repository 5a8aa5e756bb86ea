#include "research/player/TcbAudioPlay.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>

namespace mirevo {

namespace {

constexpr qint64 UnitsPerMs = 10000; // 100 ns units in a millisecond

qint64 toMs(qint64 units) { return units >= 0 ? (units + UnitsPerMs / 2) / UnitsPerMs : 0; }

const QString NoAudioText = QStringLiteral("Specified file doesn't have any audio stream.");

// Whether the file's content reads as sound or video; a file the back end
// can't open that is neither (a text, a document) has no sound to play.
bool mayHoldSound(const QString &fileName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName);
    // Content of no known kind may still be sound the back end knows.
    if (type.name() == QLatin1String("application/octet-stream"))
        return true;
    for (const QString &name : QStringList{type.name()} + type.allAncestors())
        if (name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/"))
            || name == QLatin1String("application/ogg"))
            return true;
    return false;
}

} // namespace

const QUuid TcbAudioPlay::TimeFormatMediaTime(QStringLiteral("{7B785574-8C82-11CF-BC0C-00AA00AC74F6}"));

EcbAudioPlayError::EcbAudioPlayError(const QString &text, int code)
    : std::runtime_error(text.toStdString()), Text(text), Code(code)
{
}

QStringList AudioDevices()
{
    QStringList names;
    for (const QAudioDevice &device : QMediaDevices::audioOutputs())
        names << device.description();
    return names;
}

QString TcbAudioPlay::BackEndFailureText(const QString &message)
{
    return QStringLiteral("Media playback failed: ") + message;
}

TcbAudioPlay::TcbAudioPlay(QObject *owner, int deviceIndex, const QString &fileName)
    : QObject(owner), m_fileName(fileName), m_deviceIndex(deviceIndex)
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (outputs.isEmpty())
        throw EcbAudioPlayError(QStringLiteral("Selected audio device not connected"), DeviceNotConnected);
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (deviceIndex >= 0 && deviceIndex < outputs.size()) {
        device = outputs.at(deviceIndex);
        m_deviceName = device.description();
    }

    m_device = device;
    m_stopWatch.setSingleShot(true);
    m_stopWatch.setTimerType(Qt::PreciseTimer);
    connect(&m_stopWatch, &QTimer::timeout, this, &TcbAudioPlay::armStopWatch);
    m_stallWatch.setInterval(250);
    connect(&m_stallWatch, &QTimer::timeout, this, &TcbAudioPlay::checkProgress);
    makeBackEnd();
}

void TcbAudioPlay::makeBackEnd()
{
    m_output = new QAudioOutput(m_device, this);
    m_output->setVolume(LinearVolume(m_volume));
    m_player = new QMediaPlayer(this);
    // Sound only: no video output is ever attached, so a video's picture
    // goes nowhere.
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &TcbAudioPlay::stateReported);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &TcbAudioPlay::mediaStatusReported);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        if (error == QMediaPlayer::NoError)
            return;
        if (!m_loaded && !mayHoldSound(m_fileName))
            addEvent(ErrorAbort, NoAudioStream, NoAudioText);
        else
            addEvent(ErrorAbort, int(error), BackEndFailureText(text));
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms > 0)
            m_durationMs = ms;
        emit CapabilitiesChanged();
    });
    // A file that can seek always can: the back end made anew can't until
    // it has opened the file again.
    connect(m_player, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
        m_seekable = m_seekable || seekable;
        emit CapabilitiesChanged();
    });
    connect(m_player, &QMediaPlayer::playbackRateChanged, this, [this](qreal rate) {
        armStopWatch();
        emit RateChanged(rate);
    });
    m_player->setSource(QUrl::fromLocalFile(QFileInfo(m_fileName).absoluteFilePath()));
}

void TcbAudioPlay::dropBackEnd()
{
    // Nothing reaches this object while the back end closes the stream.
    m_player->disconnect(this);
    delete m_player;
    delete m_output;
    m_player = nullptr;
    m_output = nullptr;
}

TcbAudioPlay::~TcbAudioPlay()
{
    m_stopWatch.stop();
    m_stallWatch.stop();
    dropBackEnd();
}

// An end reached before a new command is of no more concern to it.
void TcbAudioPlay::dropCompletions()
{
    std::erase_if(m_events, [](const Event &e) { return e.code == Complete || e.code == UserAbort; });
}

void TcbAudioPlay::Play()
{
    if (m_failed)
        return;
    dropCompletions();
    m_halted = false;
    if (m_restarting)
        m_resumeState = Running;
    else
        m_player->play();
    stateReported();
    WaitForState(Running);
}

void TcbAudioPlay::Pause()
{
    if (m_failed)
        return;
    dropCompletions();
    m_halted = false;
    if (m_restarting)
        m_resumeState = Paused;
    else
        m_player->pause();
    stateReported();
    WaitForState(Paused);
}

void TcbAudioPlay::Stop()
{
    m_stopWatch.stop();
    m_halted = true;
    m_resumeState = Stopped;
    // Qt's own stop would go back to the start; pausing keeps the place.
    // After the end of the media the back end has stopped already.
    if (!m_restarting && m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
    stateReported();
    WaitForState(Stopped);
}

bool TcbAudioPlay::WaitForState(int state) const { return m_state == state; }

void TcbAudioPlay::stateReported()
{
    int state = Stopped;
    if (m_restarting) {
        state = m_resumeState;
    } else {
        switch (m_player->playbackState()) {
        case QMediaPlayer::PlayingState:
            state = Running;
            break;
        case QMediaPlayer::PausedState:
            state = m_halted ? Stopped : Paused;
            break;
        case QMediaPlayer::StoppedState:
            break;
        }
    }
    if (state != m_state) {
        m_state = state;
        emit StateChanged(state);
    }
    if (m_state == Running && !m_restarting) {
        if (!m_stallWatch.isActive()) {
            m_lastSeenMs = -1;
            m_stallWatch.start();
        }
    } else {
        m_stallWatch.stop();
    }
    armStopWatch();
}

// Debian's PulseAudio 16.1 can leave GStreamer's sound output stuck after a
// seek or a change of rate: the position then stands still for good, and
// only a new back end plays again.
void TcbAudioPlay::checkProgress()
{
    const qint64 at = m_player->position();
    if (!m_loaded || at != m_lastSeenMs || Rate() <= 0) {
        m_lastSeenMs = at;
        m_sinceMoved.start();
        return;
    }
    if (m_sinceMoved.elapsed() >= StallMs)
        RestartBackEnd();
}

void TcbAudioPlay::RestartBackEnd()
{
    if (m_failed)
        return;
    if (!m_restarting) {
        m_resumeAtMs = m_player->position();
        m_resumeState = m_state;
        if (m_pendingRate <= 0 && Rate() != 1.0)
            m_pendingRate = Rate();
    }
    m_restarting = true;
    m_loaded = false;
    ++m_restarts;
    m_stallWatch.stop();
    m_stopWatch.stop();
    dropBackEnd();
    makeBackEnd();
}

// The back end made anew has opened the file: it goes on where the old one
// stood, at its rate, in the state asked for meanwhile.
void TcbAudioPlay::finishRestart()
{
    if (!m_restarting || !m_loaded || m_failed)
        return;
    m_restarting = false;
    // The rate first: Qt changes it by a seek to where the media stands.
    applyPendingRate();
    if (m_resumeAtMs > 0)
        m_player->setPosition(m_resumeAtMs);
    if (m_resumeState == Running)
        m_player->play();
    else
        m_player->pause();
    stateReported();
}

void TcbAudioPlay::mediaStatusReported()
{
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        if (m_loaded)
            break;
        m_loaded = true;
        if (!m_player->hasAudio()) {
            addEvent(ErrorAbort, NoAudioStream, NoAudioText);
            break;
        }
        // Qt takes a seek only once it has finished reporting the opening.
        if (m_restarting)
            QMetaObject::invokeMethod(this, &TcbAudioPlay::finishRestart, Qt::QueuedConnection);
        else
            applyPendingRate();
        emit CapabilitiesChanged();
        break;
    case QMediaPlayer::EndOfMedia:
        addEvent(Complete);
        break;
    default:
        break;
    }
}

qint64 TcbAudioPlay::GetPosition() const
{
    return (m_restarting ? m_resumeAtMs : m_player->position()) * UnitsPerMs;
}

qint64 TcbAudioPlay::Duration() const
{
    const qint64 ms = m_player->duration();
    return (ms > 0 ? ms : m_durationMs) * UnitsPerMs;
}

int TcbAudioPlay::Capabilities() const
{
    return (m_seekable || m_player->isSeekable() ? CanSeekAbsolute : 0) | (Duration() > 0 ? CanGetDuration : 0);
}

qint64 TcbAudioPlay::clampToMedia(qint64 position) const
{
    position = std::max<qint64>(position, 0);
    const qint64 duration = Duration();
    return duration > 0 ? std::min(position, duration) : position;
}

void TcbAudioPlay::SetPosition(qint64 position, int flags)
{
    if (m_failed)
        return;
    if (flags == RelativePositioning)
        position += GetPosition();
    if (m_restarting)
        m_resumeAtMs = toMs(clampToMedia(position));
    else
        m_player->setPosition(toMs(clampToMedia(position)));
    armStopWatch();
}

void TcbAudioPlay::SetStopPosition(qint64 position, int flags)
{
    if (flags == RelativePositioning)
        position += GetPosition();
    const qint64 duration = Duration();
    m_stopPosition = position <= 0 || (duration > 0 && position >= duration) ? -1 : position;
    armStopWatch();
}

// While running towards a stop position, a timer is set for the moment the
// position should reach it; when it fires, the position is read again.
void TcbAudioPlay::armStopWatch()
{
    m_stopWatch.stop();
    if (m_stopPosition < 0 || m_state != Running || m_failed || m_restarting)
        return;
    const qint64 left = m_stopPosition - GetPosition();
    if (left <= 0) {
        m_stopPosition = -1;
        m_halted = true;
        m_player->pause();
        stateReported();
        addEvent(Complete);
        return;
    }
    const double rate = Rate() > 0 ? Rate() : 1.0;
    const double ms = std::ceil(double(left) / UnitsPerMs / rate);
    m_stopWatch.start(int(std::clamp(ms, 1.0, double(INT_MAX))));
}

double TcbAudioPlay::Rate() const { return m_player->playbackRate(); }

double TcbAudioPlay::SetRate(double rate)
{
    rate = std::clamp(std::isfinite(rate) ? rate : 1.0, MinRate, MaxRate);
    if (m_failed)
        return Rate();
    // The back end takes a rate once the media is open.
    if (!m_loaded) {
        m_pendingRate = rate;
        return rate;
    }
    m_pendingRate = 0;
    m_player->setPlaybackRate(rate);
    return Rate();
}

void TcbAudioPlay::applyPendingRate()
{
    if (m_pendingRate <= 0)
        return;
    const double wanted = m_pendingRate;
    m_pendingRate = 0;
    m_player->setPlaybackRate(wanted);
    if (Rate() != wanted)
        emit RateChanged(Rate());
}

float TcbAudioPlay::LinearVolume(int volume)
{
    volume = std::clamp(volume, -10000, 0);
    return volume <= -10000 ? 0.0f : float(std::pow(10.0, volume / 2000.0));
}

void TcbAudioPlay::SetVolume(int volume)
{
    m_volume = std::clamp(volume, -10000, 0);
    m_output->setVolume(LinearVolume(m_volume));
}

void TcbAudioPlay::addEvent(int code, int errorCode, const QString &text)
{
    if (m_failed)
        return;
    m_events.push_back({code, errorCode, text});
    if (!m_handlerPosted) {
        m_handlerPosted = true;
        QMetaObject::invokeMethod(this, &TcbAudioPlay::HandleGraphEvents, Qt::QueuedConnection);
    }
}

void TcbAudioPlay::HandleGraphEvents()
{
    m_handlerPosted = false;
    while (!m_events.empty() && !m_failed) {
        const Event event = m_events.front();
        m_events.pop_front();
        switch (event.code) {
        case Complete:
        case UserAbort:
            Stop();
            break;
        case ErrorAbort:
            m_failed = true;
            m_events.clear();
            m_stopWatch.stop();
            m_restarting = false;
            m_player->stop();
            stateReported();
            emit Failed(event.errorCode, event.text);
            return;
        default:
            break;
        }
    }
}

} // namespace mirevo
