/*
 * Runs espeak-ng in two steps for each Speak. First a voice-listing process checks that the
 * language has a voice. When that process finishes, voicesListed writes the text to a file and
 * starts the speaking process, whose end reaches spoken. Each step ends by emitting done, with
 * message lines for anything that went wrong. m_check and m_speech hold the running process of
 * each step, and the program path is shared by every instance through function-local statics.
 */
#include "language/tools/SpeechOutput.h"

#include "services/AppFolders.h"
#include "services/Launchers.h"
#include "services/thaana/ThaanaText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace mirevo {

namespace {

QString &programPath()
{
    static QString path;
    return path;
}
bool &programSet()
{
    static bool set = false;
    return set;
}

// Stops a process without hearing from it again.
void discard(QProcess *&p)
{
    if (!p)
        return;
    // Disconnecting first keeps the signals caused by the kill from reaching voicesListed or
    // spoken again.
    p->disconnect();
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(2000);
    }
    // deleteLater rather than delete, because this runs inside handlers connected to the same
    // process's signals. Clearing the pointer makes Busy turn false.
    p->deleteLater();
    p = nullptr;
}

} // namespace

void SpeechOutput::SetProgram(const QString &path)
{
    programPath() = path;
    programSet() = true;
}

QString SpeechOutput::Program()
{
    // The flag is kept apart from the path, so SetProgram("") makes Program return empty without
    // searching for espeak-ng.
    return programSet() ? programPath() : FindOutsideProgram(QStringLiteral("espeak-ng"));
}

SpeechOutput::SpeechOutput(QObject *parent) : QObject(parent) {}

SpeechOutput::~SpeechOutput()
{
    Stop();
}

bool SpeechOutput::Busy() const
{
    return m_check || m_speech;
}

void SpeechOutput::Stop()
{
    discard(m_check);
    discard(m_speech);
}

QString SpeechOutput::folder()
{
    // TempFolder is used as given when it exists. Otherwise one temporary folder is made on first
    // use and kept for this object's life, its path given a trailing slash for the file name
    // appended to it.
    if (!TempFolder.isEmpty() && QDir(TempFolder).exists())
        return TempFolder;
    if (!m_ownFolder)
        m_ownFolder = std::make_unique<QTemporaryDir>();
    return m_ownFolder->path() + u'/';
}

void SpeechOutput::Speak(const QString &text, const QString &languageCode, const QString &languageName)
{
    // Ends any earlier check or speech, so only one process runs at a time.
    Stop();
    const QString program = Program();
    if (program.isEmpty()) {
        emit message(QStringLiteral("Speak files are missing"));
        emit message(QStringLiteral("Install the package espeak-ng to hear text read aloud"));
        emit done();
        return;
    }
    m_text = text;
    m_check = new QProcess(this);
    m_check->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_check, &QProcess::finished, this, [this, languageCode, languageName](int code) {
        voicesListed(code, languageCode, languageName);
    });
    // Only a failure to start is handled here, since no finished signal follows it; other errors
    // still end with finished.
    connect(m_check, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        discard(m_check);
        emit message(QStringLiteral("Speak files are missing"));
        emit done();
    });
    m_check->start(program, {QStringLiteral("--voices=") + languageCode});
}

void SpeechOutput::voicesListed(int exitCode, const QString &languageCode, const QString &languageName)
{
    // The first line is the table's heading; each further line is a voice.
    const QStringList lines = QString::fromLocal8Bit(m_check->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    discard(m_check);
    // A list holding only its heading line means no voice for the code. An empty code is refused
    // however many lines come back.
    if (exitCode != 0 || lines.size() < 2 || languageCode.isEmpty()) {
        emit message(QStringLiteral("No speech voice for %1").arg(CapitalizeWords(languageName)));
        emit done();
        return;
    }
    m_inputFile = folder() + QStringLiteral("input.txt");
    // Removed first because NewOnly fails on an existing file; the new file is then created
    // readable and writable by its owner only.
    QFile::remove(m_inputFile);
    QFile file(m_inputFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(m_text.toUtf8()) < 0 || !file.flush()) {
        emit message(QStringLiteral("The text to speak could not be written: %1").arg(file.errorString()));
        emit done();
        return;
    }
    file.close();
    QStringList args{QStringLiteral("-v"), languageCode, QStringLiteral("-f"), m_inputFile};
    const QString wav = qEnvironmentVariable("MIREVO_SPEECH_WAV");
    if (!wav.isEmpty())
        args << QStringLiteral("-w") << wav;
    m_speech = new QProcess(this);
    m_speech->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_speech, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { spoken(code, status == QProcess::CrashExit); });
    connect(m_speech, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            spoken(-1, true);
    });
    m_speech->start(Program(), args);
}

void SpeechOutput::spoken(int exitCode, bool crashed)
{
    // A call after the process was already discarded does nothing.
    if (!m_speech)
        return;
    // Read before discard, which schedules the process for deletion.
    const QString errors = QString::fromLocal8Bit(m_speech->readAllStandardError()).trimmed();
    discard(m_speech);
    if (crashed || exitCode != 0) {
        // The first line of standard error comes first, then a crash, then the code: exit 1 with
        // nothing on standard error gives "Speech failed: exit code 1".
        const QString why = !errors.isEmpty() ? errors.section(u'\n', 0, 0)
            : crashed                         ? QStringLiteral("the speech program stopped")
                                              : QStringLiteral("exit code %1").arg(exitCode);
        emit message(QStringLiteral("Speech failed: %1").arg(why));
    }
    emit done();
}

} // namespace mirevo
