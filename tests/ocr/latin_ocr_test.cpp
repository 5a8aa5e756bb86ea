// The Latin text route: tesseract on a region picture, its command line,
// its failures, and how the lines it writes become running text.
#include "OcrPageFixture.h"
#include "OcrTestPages.h"
#include "common/TestSupport.h"
#include "ocr/LatinOcr.h"
#include "ocr/OcrRoutes.h"
#include "services/Launchers.h"
#include "services/ReadWholeFile.h"
#include "services/TempFileWithExt.h"
#include "services/TessdataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Builds the English setup for the program given. Tests then point dataFolder at a scratch folder
// or set timeLimitMs. The language code comes from LatinOcrLanguage, so "english" gives "eng", as
// LanguageCodeIsTheFirstThreeLetters checks.
LatinOcrSetup englishSetup(const QString &program)
{
    LatinOcrSetup s;
    s.program = program;
    s.language = LatinOcrLanguage(QStringLiteral("english"));
    s.languageName = QStringLiteral("English");
    s.dataFolder = TessdataFolder();
    return s;
}

// A fixed 120 × 40 grey picture: white, with one black row at y 20 from x 10 to 109. It is rebuilt
// on each call, so a test can compare the pixels the program saw with a fresh copy.
QImage smallRegion()
{
    QImage img(120, 40, QImage::Format_Grayscale8);
    img.fill(255);
    for (int x = 10; x < 110; ++x)
        img.setPixel(x, 20, qRgb(0, 0, 0));
    return img;
}

// The file names in the private temp folder. A test takes these before and after a run; equal
// lists mean the run removed every work file it made, on success and on failure alike.
QStringList workFiles()
{
    return QDir(PrivateTempFolder()).entryList(QDir::Files);
}

} // namespace

TEST(LatinOcr, ThreeLinesOfEnglishAreReadAsOneRunningLine)
{
    // Both the program and eng.traineddata must exist, otherwise the test is skipped rather than
    // failed.
    const QString program = FindOutsideProgram(QStringLiteral("tesseract"));
    if (program.isEmpty() || !QFile::exists(TessdataFolder() + QStringLiteral("eng.traineddata")))
        GTEST_SKIP() << "tesseract with English data is not installed";
    const QStringList lines{QStringLiteral("The quick brown fox jumps over the lazy dog"),
                            QStringLiteral("while seven sailors mend their nets at noon"),
                            QStringLiteral("and the ferry leaves Male for Hulhumale.")};
    // One line each: blocks without margins make one paragraph of three lines.
    QString html = QStringLiteral("<div style='position:absolute;left:40px;top:40px;"
                                  "font-family:\"DejaVu Serif\";font-size:16px;line-height:1.4'>");
    for (const QString &l : lines)
        html += QStringLiteral("<div>%1</div>").arg(l.toHtmlEscaped());
    html += QStringLiteral("</div>");
    // Each line is its own div, so the three lines are read as one paragraph with line ends
    // between them.
    const QImage region = RenderOcrPage(html, QSize(1900, 400));

    const QStringList before = workFiles();
    QString text;
    ASSERT_EQ(RecognizeLatinBitmap(region, englishSetup(program), text), LatinOcrResult::Text);
    const QString expected = lines.join(u' ');
    // JoinOcrLines turns the line ends inside a paragraph into blanks, so a single paragraph must
    // come back with no '\n'.
    EXPECT_FALSE(text.contains(u'\n')) << text.toStdString();
    const double accuracy = CharacterAccuracy(text, expected);
    std::printf("character accuracy %.1f %%: %s\n", accuracy * 100, qPrintable(text));
    // A 2 % margin allows a few misread characters from the real program.
    EXPECT_GE(accuracy, 0.98) << text.toStdString();
    // The work files went with the run.
    EXPECT_EQ(workFiles(), before);
}

TEST(LatinOcr, RunsTheProgramWithTheLanguageOnALosslessPicture)
{
    ScratchDir dir;
    const QString log = dir.file(QStringLiteral("args.txt"));
    const QString copy = dir.file(QStringLiteral("seen.png"));
    // The script writes each argument on a line of args.txt, then the OMP_THREAD_LIMIT it was
    // given. It copies its first argument (the picture) to seen.png and writes canned output to
    // "$2.txt", so the second argument is the output base without ".txt". The output holds a
    // hyphen at a line end, a blank line and a closing form feed.
    const QString program = WriteScript(dir, QStringLiteral("tesseract"),
                                    QStringLiteral("printf '%s\\n' \"$@\" \"threads $OMP_THREAD_LIMIT\" > '%1'\ncp \"$1\" '%2'\n"
                                                   "printf 'first line of the\\nregion text-\\nhere\\n\\n"
                                                   "a new paragraph\\n\\f' > \"$2.txt\"\n")
                                        .arg(log, copy)
                                        .toUtf8());
    LatinOcrSetup setup = englishSetup(program);
    setup.dataFolder = dir.path() + u'/';
    // An empty eng.traineddata in the data folder is enough for the run to go ahead. Without it,
    // RecognizeLatinBitmap returns MissingLanguageData before starting the program.
    QFile(setup.dataFolder + QStringLiteral("eng.traineddata")).open(QIODevice::WriteOnly);

    const QStringList before = workFiles();
    QString text;
    ASSERT_EQ(RecognizeLatinBitmap(smallRegion(), setup, text), LatinOcrResult::Text);
    // Traced from the script's output: the three lines join with blanks, and "text-" joins "here"
    // with no blank. The blank line becomes '\n', and the form feed leaves nothing.
    EXPECT_EQ(text, QStringLiteral("first line of the region text-here\na new paragraph"));

    const QStringList args = QString::fromUtf8(*ReadWholeFile(log)).split(u'\n', Qt::SkipEmptyParts);
    // Four arguments plus the thread line, and nothing more: picture, output base, "-l", code.
    ASSERT_EQ(args.size(), 5);
    // One thread: tesseract's own threads slow it down on a busy machine.
    EXPECT_EQ(args[4], QStringLiteral("threads 1"));
    EXPECT_TRUE(args[0].startsWith(PrivateTempFolder())) << args[0].toStdString();
    EXPECT_TRUE(args[0].endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(args[1].startsWith(PrivateTempFolder()));
    EXPECT_EQ(args[2], QStringLiteral("-l"));
    EXPECT_EQ(args[3], QStringLiteral("eng"));
    // Lossless: the program saw the region's pixels exactly.
    EXPECT_EQ(QImage(copy).convertToFormat(QImage::Format_Grayscale8), smallRegion());
    EXPECT_EQ(workFiles(), before);
}

TEST(LatinOcr, FailuresOfTheProgram)
{
    ScratchDir dir;
    struct Case {
        const char *name;
        QString program;
        int timeLimitMs;
    };
    // Every case ends in ScanError: no program, a non-zero exit even though text was written, an
    // exit with no output file, and a run past a 300 ms limit against a 30 s sleep.
    const Case cases[] = {
        {"missing program", dir.file(QStringLiteral("no-such-tesseract")), 60000},
        {"program fails", WriteScript(dir, QStringLiteral("fails"), "echo text > \"$2.txt\"\nexit 1\n"), 60000},
        {"program writes nothing", WriteScript(dir, QStringLiteral("silent"), "exit 0\n"), 60000},
        {"program outlives its time", WriteScript(dir, QStringLiteral("slow"), "exec sleep 30\n"), 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LatinOcrSetup setup = englishSetup(c.program);
        setup.dataFolder = dir.path() + u'/';
        QFile(setup.dataFolder + QStringLiteral("eng.traineddata")).open(QIODevice::WriteOnly);
        setup.timeLimitMs = c.timeLimitMs;
        const QStringList before = workFiles();
        // The text starts as "old" to show that a failure empties it rather than leaving it as it
        // was.
        QString text = QStringLiteral("old");
        EXPECT_EQ(RecognizeLatinBitmap(smallRegion(), setup, text), LatinOcrResult::ScanError);
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(workFiles(), before);
        // As a route: the region's message.
        const std::atomic_bool cancel(false);
        // The same setup used as a route: LatinRecognizer is called with the picture and a cancel
        // flag. Its RegionReading carries the failure as the message "scan error" and no text.
        const RegionReading r = LatinRecognizer(setup)(smallRegion(), cancel);
        EXPECT_EQ(r.messages, QStringList{QStringLiteral("scan error")});
        EXPECT_TRUE(r.text.isEmpty());
    }
}

TEST(LatinOcr, ACancelStopsTheProgram)
{
    ScratchDir dir;
    LatinOcrSetup setup = englishSetup(WriteScript(dir, QStringLiteral("slow"), "exec sleep 30\n"));
    setup.dataFolder = dir.path() + u'/';
    QFile(setup.dataFolder + QStringLiteral("eng.traineddata")).open(QIODevice::WriteOnly);
    // The flag is already set, so the call returns Cancelled and does not wait out the script's 30
    // s sleep.
    const std::atomic_bool cancel(true);
    QString text;
    EXPECT_EQ(RecognizeLatinBitmap(smallRegion(), setup, text, &cancel), LatinOcrResult::Cancelled);
    EXPECT_TRUE(LatinRecognizer(setup)(smallRegion(), cancel).cancelled);
}

TEST(LatinOcr, MissingLanguageDataIsNamedWithItsPackage)
{
    ScratchDir dir;
    // The script leaves a "ran" file if it is ever started, so its absence proves the language
    // check comes first.
    LatinOcrSetup setup = englishSetup(WriteScript(dir, QStringLiteral("never"), "touch '" + dir.file("ran").toUtf8() + "'\n"));
    setup.language = LatinOcrLanguage(QStringLiteral("french"));
    setup.languageName = QStringLiteral("French");
    setup.dataFolder = dir.path() + u'/';
    QString text;
    EXPECT_EQ(RecognizeLatinBitmap(smallRegion(), setup, text), LatinOcrResult::MissingLanguageData);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("ran"))));
    // The package name ends in the language code, here "fre" from "french".
    EXPECT_EQ(MissingLanguageDataMessage(setup),
              QStringLiteral("OCR needs the language data for French (Debian package tesseract-ocr-fre)"));
    const std::atomic_bool cancel(false);
    EXPECT_EQ(LatinRecognizer(setup)(smallRegion(), cancel).messages, QStringList{MissingLanguageDataMessage(setup)});
    // A code that is not letters never reaches a file name.
    setup.language = QStringLiteral("../x");
    EXPECT_EQ(RecognizeLatinBitmap(smallRegion(), setup, text), LatinOcrResult::MissingLanguageData);
}

TEST(LatinOcr, LanguageCodeIsTheFirstThreeLetters)
{
    // The code is the lower-cased first three letters, and a shorter name is kept whole.
    EXPECT_EQ(LatinOcrLanguage(QStringLiteral("english")), QStringLiteral("eng"));
    EXPECT_EQ(LatinOcrLanguage(QStringLiteral("German")), QStringLiteral("ger"));
    EXPECT_EQ(LatinOcrLanguage(QStringLiteral("en")), QStringLiteral("en"));
}

TEST(LatinOcr, LinesBecomeRunningText)
{
    // Traced rules: line ends become blanks, and CR LF counts as one line end. A hyphen at a line
    // end joins the words with no blank. One or more blank lines end a paragraph as a single '\n'.
    // Blanks at the line ends and a final form feed go.
    const struct {
        const char *raw;
        const char *joined;
    } cases[] = {
        {"one\ntwo\nthree\n", "one two three"},
        {"one\r\ntwo\r\n", "one two"},
        {"well-\nknown words\n", "well-known words"},
        {"first paragraph\nends here\n\nsecond one\n\n\n\nthird\n\f", "first paragraph ends here\nsecond one\nthird"},
        {"  padded  \n  lines \n", "padded lines"},
        {"\f", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JoinOcrLines(QString::fromUtf8(c.raw)), QString::fromUtf8(c.joined)) << c.raw;
}
