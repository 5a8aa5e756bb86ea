#pragma once
#include <QObject>
#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace mirevo {

// Reads text aloud through espeak-ng: "espeak-ng -v <code> -f <file>", one
// process at a time (a new Speak stops the one speaking). The voice is
// checked first (--voices=<code>); the text goes as UTF-8 in a file only
// the user can read. With MIREVO_SPEECH_WAV set, the speech is written to
// that WAV file instead of being played (tests).
class SpeechOutput : public QObject {
    Q_OBJECT
public:
    // espeak-ng's path, found at start-up; empty when it is not installed.
    static void SetProgram(const QString &path);
    static QString Program();

    explicit SpeechOutput(QObject *parent = nullptr);
    ~SpeechOutput() override;

    // languageName names the language in the messages ("divehi").
    void Speak(const QString &text, const QString &languageCode, const QString &languageName);
    void Stop();
    bool Busy() const;
    // The file the last text was written to.
    QString InputFile() const { return m_inputFile; }

signals:
    // A line for the document's message list.
    void message(const QString &line);
    // The voice check or the speech ended (spoken, failed or refused).
    void done();

private:
    void voicesListed(int exitCode, const QString &languageCode, const QString &languageName);
    void spoken(int exitCode, bool crashed);
    QString folder();

    QString m_text;
    QString m_inputFile;
    QProcess *m_check = nullptr;
    QProcess *m_speech = nullptr;
    std::unique_ptr<QTemporaryDir> m_ownFolder;
};

} // namespace mirevo
