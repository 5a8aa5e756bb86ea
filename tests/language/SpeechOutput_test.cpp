// Speech through espeak-ng: a recording stand-in first on the path shows
// what the program is given; the real one writes a WAV file when asked.
#include "common/TestSupport.h"
#include "language/tools/SpeechOutput.h"
#include "services/Launchers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace mirevo {
namespace {

// Puts the speech program back for the tests that follow.
struct ProgramGuard {
    ~ProgramGuard() { SpeechOutput::SetProgram(FindOutsideProgram(QStringLiteral("espeak-ng"))); }
};

// A stand-in that knows one voice ("en"), records its arguments, a copy
// of the text file and its mode, and fails when the file "fail" exists.
QString recordingSpeaker(const test::ScratchDir &dir)
{
    const QString path = dir.file(QStringLiteral("espeak-ng"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(R"SH(#!/bin/sh
here="$(dirname "$0")"
case "$1" in
  --voices=*)
    echo "Pty Language       Age/Gender VoiceName          File                 Other Languages"
    [ "$1" = "--voices=en" ] && echo " 2  en              --/M      English            gmw/en"
    exit 0;;
esac
printf '%s\n' "$@" > "$here/args"
while [ $# -gt 0 ]; do
  if [ "$1" = "-f" ]; then cp "$2" "$here/text"; stat -c %a "$2" > "$here/mode"; fi
  shift
done
if [ -e "$here/fail" ]; then echo "no voice data here" >&2; exit 3; fi
exit 0
)SH");
    f.close();
    // Owner read, write and execute (700) is all the program needs to run it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A missing or unreadable file reads as empty, so an expectation on it fails instead of the test
// stopping.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SpeechOutput, TheTextGoesAsAPrivateUtf8FileToTheLanguagesVoice)
{
    ProgramGuard guard;
    test::ScratchDir dir;
    SpeechOutput::SetProgram(recordingSpeaker(dir));
    // The variable is cleared so this is a plain speak run; the four arguments checked below
    // belong to that case.
    qunsetenv("MIREVO_SPEECH_WAV");
    SpeechOutput speech;
    QSignalSpy done(&speech, &SpeechOutput::done);
    QSignalSpy messages(&speech, &SpeechOutput::message);
    // Quotes, $(...), Thaana letters and a newline must all arrive byte for byte, which holds
    // because the text travels in a file, not on the command line.
    const QString text = QString::fromUtf8("Read \"this\" $(aloud); ދިވެހި\nsecond line");
    speech.Speak(text, QStringLiteral("en"), QStringLiteral("english"));
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(messages.count(), 0) << messages.value(0).value(0).toString().toStdString();
    // SkipEmptyParts drops the empty piece after the last newline. The expected list is -v en -f
    // FILE: the voice is the language code, not the name "english".
    const QStringList args = QString::fromUtf8(readAll(dir.file(QStringLiteral("args")))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 4) << args.join(u' ').toStdString();
    EXPECT_EQ(args.at(0), QStringLiteral("-v"));
    EXPECT_EQ(args.at(1), QStringLiteral("en"));
    EXPECT_EQ(args.at(2), QStringLiteral("-f"));
    EXPECT_EQ(args.at(3), speech.InputFile());
    EXPECT_EQ(readAll(dir.file(QStringLiteral("text"))), text.toUtf8());
    // stat prints 600, so only the owner may read or write the text file.
    EXPECT_EQ(readAll(dir.file(QStringLiteral("mode"))).trimmed(), "600");

    // A failing run is reported with what the program said.
    QFile(dir.file(QStringLiteral("fail"))).open(QIODevice::WriteOnly);
    speech.Speak(QStringLiteral("again"), QStringLiteral("en"), QStringLiteral("english"));
    ASSERT_TRUE(done.wait(20000));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.first().at(0).toString(), QStringLiteral("Speech failed: no voice data here"));
}

TEST(SpeechOutput, NoVoiceOrNoProgramIsSaid)
{
    ProgramGuard guard;
    test::ScratchDir dir;
    SpeechOutput::SetProgram(recordingSpeaker(dir));
    SpeechOutput speech;
    QSignalSpy done(&speech, &SpeechOutput::done);
    QSignalSpy messages(&speech, &SpeechOutput::message);
    speech.Speak(QString::fromUtf8("ދިވެހި"), QStringLiteral("dv"), QStringLiteral("divehi"));
    ASSERT_TRUE(done.wait(20000));
    ASSERT_EQ(messages.count(), 1);
    // "dv" gets only the header from --voices=dv, so there is no voice. The message uses the given
    // name capitalised, and the missing args file shows that no speak run started.
    EXPECT_EQ(messages.takeFirst().at(0).toString(), QStringLiteral("No speech voice for Divehi"));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("args"))));

    // With no program set, Speak reports and emits done before it returns, so done is counted
    // without waiting.
    SpeechOutput::SetProgram({});
    speech.Speak(QStringLiteral("hello"), QStringLiteral("en"), QStringLiteral("english"));
    EXPECT_EQ(done.count(), 2);
    ASSERT_GE(messages.count(), 1);
    EXPECT_EQ(messages.first().at(0).toString(), QStringLiteral("Speak files are missing"));

    SpeechOutput::SetProgram(dir.file(QStringLiteral("not-there")));
    messages.clear();
    speech.Speak(QStringLiteral("hello"), QStringLiteral("en"), QStringLiteral("english"));
    // A path that does not exist may be reported at once or after a failed start, so either a
    // third done already here or one still to come is accepted.
    ASSERT_TRUE(done.count() == 3 || done.wait(20000));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.first().at(0).toString(), QStringLiteral("Speak files are missing"));
}

TEST(SpeechOutput, ANewSpeakStopsTheRunningOne)
{
    ProgramGuard guard;
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("espeak-ng"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Speaks "slow" until killed; anything else at once.
    f.write("#!/bin/sh\ncase \"$1\" in --voices=*) echo head; echo voice; exit 0;; esac\n"
            "if grep -q slow \"$4\"; then exec sleep 600; fi\necho \"$4\" > \"$(dirname \"$0\")/spoken\"\n");
    f.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SpeechOutput::SetProgram(path);
    SpeechOutput speech;
    QSignalSpy done(&speech, &SpeechOutput::done);
    speech.Speak(QStringLiteral("slow"), QStringLiteral("en"), QStringLiteral("english"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return speech.Busy() && QFile::exists(speech.InputFile()); }, 20000));
    // Wait for the long speech itself to be running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(speech.InputFile()) == "slow"; }, 20000));
    speech.Speak(QStringLiteral("quick"), QStringLiteral("en"), QStringLiteral("english"));
    ASSERT_TRUE(done.wait(20000));
    // The test expects one done, arriving after the quick run wrote spoken, so the stopped run
    // emits no done of its own.
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(speech.Busy());
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("spoken"))));
}

TEST(SpeechOutput, TheRealProgramWritesTheSpeechWhenAsked)
{
    ProgramGuard guard;
    const QString program = FindOutsideProgram(QStringLiteral("espeak-ng"));
    if (program.isEmpty())
        GTEST_SKIP() << "espeak-ng is not installed";
    SpeechOutput::SetProgram(program);
    test::ScratchDir dir;
    const QString wav = dir.file(QStringLiteral("out.wav"));
    // With this variable set, the speech goes to the named WAV file.
    qputenv("MIREVO_SPEECH_WAV", wav.toLocal8Bit());
    SpeechOutput speech;
    QSignalSpy done(&speech, &SpeechOutput::done);
    QSignalSpy messages(&speech, &SpeechOutput::message);
    speech.Speak(QStringLiteral("Hello from the compose page."), QStringLiteral("en"), QStringLiteral("english"));
    const bool finished = done.wait(60000);
    // The variable is unset before the asserts, since a failing ASSERT returns at once and would
    // leave it set for later tests.
    qunsetenv("MIREVO_SPEECH_WAV");
    ASSERT_TRUE(finished);
    EXPECT_EQ(messages.count(), 0) << messages.value(0).value(0).toString().toStdString();
    const QByteArray head = readAll(wav).left(12);
    // A WAV file has RIFF in bytes 0-3 and WAVE in bytes 8-11; the size check shows that real
    // audio follows the header.
    EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE"));
    EXPECT_GT(QFileInfo(wav).size(), 1000);
}

} // namespace
} // namespace mirevo
