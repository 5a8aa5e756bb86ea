#pragma once
// The transcription player's engine: one recording played, sound only, on
// one of the platform's audio outputs through Qt Multimedia. Times are
// media time, 100 ns units; volumes hundredths of a decibel.
//
// Opening is asynchronous: the constructor checks what it can at once (an
// output device to play on) and the media back end reads the file while
// the program goes on. What the back end reports later (the end of the
// media, the stop position reached, a file without sound, a failure) is
// queued as an event and handled by HandleGraphEvents after the current
// event: the end and the stop position stop the player; a failure stops
// it and is told through Failed, after which the player is of no more use.
//
// Nothing here waits by running an event loop: Qt's player reports a new
// state from within play(), pause() and stop(), so Play, Pause and Stop
// find the state already reported when they look.
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <deque>
#include <stdexcept>

class QAudioOutput;
class QMediaPlayer;

namespace mirevo {

// A failure of the player: the text for the writer and its code (the
// player's own 1000 and 1001, else the media back end's error number).
class EcbAudioPlayError : public std::runtime_error {
public:
    EcbAudioPlayError(const QString &text, int code);
    QString Text;
    int Code;
};

// The names of the platform's audio outputs in the order the platform
// lists them; device 0 is the first.
QStringList AudioDevices();

class TcbAudioPlay : public QObject {
    Q_OBJECT
public:
    enum State { Stopped = 0, Paused = 1, Running = 2 };
    enum Capability { CanSeekAbsolute = 0x01, CanGetDuration = 0x20 };
    enum Positioning { AbsolutePositioning = 1, RelativePositioning = 2 };
    enum ErrorCode { NoAudioStream = 1000, DeviceNotConnected = 1001 };
    // The player's events (HandleGraphEvents).
    enum EventCode { Complete = 1, UserAbort = 2, ErrorAbort = 3 };
    // The media time format: 100 ns units.
    static const QUuid TimeFormatMediaTime;
    // The rates the speed bar offers; others are brought into this range.
    static constexpr double MinRate = 0.01;
    static constexpr double MaxRate = 2.5;

    // Opens fileName for playing on the output at deviceIndex of
    // AudioDevices() (the platform's default output when the index lies
    // outside). Throws EcbAudioPlayError 1001 when there is no output at
    // all. The owner becomes the player's parent.
    TcbAudioPlay(QObject *owner, int deviceIndex, const QString &fileName);
    ~TcbAudioPlay() override;

    void Play();
    void Pause();
    // Stops where the media stands: the next Play goes on from there.
    void Stop();
    // Whether the player's state signals have reported `state`.
    bool WaitForState(int state) const;

    qint64 GetPosition() const;
    // Moves the current position (the stop position stays); a position
    // before the start goes to the start, one past the end to the end.
    void SetPosition(qint64 position, int flags);
    // Where playing stops (the current position stays). A stop position at
    // or past the end of a media whose duration is known, or not after the
    // start, plays to the end.
    void SetStopPosition(qint64 position, int flags);
    qint64 StopPosition() const { return m_stopPosition; }
    // Returns the rate in use: rates outside MinRate..MaxRate are brought
    // into it, and one the back end refuses leaves the rate it plays at.
    double SetRate(double rate);
    double Rate() const;
    // -10000 (silent) to 0 (full), mapped to the linear volume 10^(v/2000).
    void SetVolume(int volume);
    static float LinearVolume(int volume);
    int Volume() const { return m_volume; }
    QUuid GetTimeFormat() const { return TimeFormatMediaTime; }

    // Takes the pending events one after the other: the end of the media,
    // the stop position and a user abort stop the player; a failure stops
    // it, drops what is left and is told through Failed.
    void HandleGraphEvents();

    int State() const { return m_state; }
    int Capabilities() const;
    // 0 until the back end knows it.
    qint64 Duration() const;
    QString FileName() const { return m_fileName; }
    int DeviceIndex() const { return m_deviceIndex; }
    // The output it plays on (its description; empty for the default).
    QString DeviceName() const { return m_deviceName; }
    bool HasFailed() const { return m_failed; }

    // The text of a back end's failure.
    static QString BackEndFailureText(const QString &message);

    // Makes the media back end anew and goes on where the old one stood
    // (the player does it itself when the position has stood still for
    // StallMs while running). The times done.
    void RestartBackEnd();
    int Restarts() const { return m_restarts; }
    static constexpr int StallMs = 2000;

signals:
    void StateChanged(int state);
    // The duration or the seeking capability became known.
    void CapabilitiesChanged();
    void RateChanged(double rate);
    // The player stopped on a failure; it plays no more. The receiver may
    // delete the player later (deleteLater), not from within the signal.
    void Failed(int code, const QString &text);

private:
    void makeBackEnd();
    void dropBackEnd();
    void checkProgress();
    void finishRestart();
    void addEvent(int code, int errorCode = 0, const QString &text = QString());
    void dropCompletions();
    void stateReported();
    void mediaStatusReported();
    void armStopWatch();
    qint64 clampToMedia(qint64 position) const;
    void applyPendingRate();

    QString m_fileName;
    int m_deviceIndex = 0;
    QString m_deviceName;
    QAudioDevice m_device;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    int m_state = Stopped;
    // Stopped by Stop or the stop position while the back end only paused,
    // so that the position stays.
    bool m_halted = false;
    bool m_failed = false;
    bool m_loaded = false;
    qint64 m_stopPosition = -1; // -1: to the end
    QTimer m_stopWatch;
    // Running with the position standing still (RestartBackEnd).
    QTimer m_stallWatch;
    QElapsedTimer m_sinceMoved;
    qint64 m_lastSeenMs = -1;
    bool m_restarting = false;
    qint64 m_resumeAtMs = 0;
    int m_resumeState = Stopped;
    int m_restarts = 0;
    // What the back end knew before it was made anew.
    qint64 m_durationMs = 0;
    bool m_seekable = false;
    double m_pendingRate = 0; // a rate asked for before the back end could take it
    int m_volume = 0;
    struct Event {
        int code;
        int errorCode;
        QString text;
    };
    std::deque<Event> m_events;
    bool m_handlerPosted = false;
};

} // namespace mirevo
