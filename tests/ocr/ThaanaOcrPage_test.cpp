// Process OCR in a right-to-left document: the Thaana recogniser and its
// corrector read each region on the page's worker.
#include "OcrPageFixture.h"
#include "ThaanaPageSupport.h"
#include "ocr/thaana/ThaanaRecognizer.h"
#include "services/AppFolders.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// The user's type-assist folder for one test: the built program's shipped
// one unless another is given. (The frame of the test sets the shared data
// folder.)
struct TypeAssistFolderForTest
{
    explicit TypeAssistFolderForTest(const QString &folder = shareDir() + QStringLiteral("typeassist/"))
    {
        UserTypeAssistFolder = folder;
    }
    ~TypeAssistFolderForTest() { UserTypeAssistFolder.clear(); }
};

// One sentence on a page, and the region around it.
struct OneSentence
{
    QString text = DhivehiSentences().at(2);
    QImage page = RenderThaanaPage({text}, 12);
    QRect region{250, 250, 2000, 200};
};

} // namespace

TEST(ThaanaOcrPage, ARegionOfPrintedDhivehiBecomesThaanaTextAsOneUndoStep)
{
    TypeAssistFolderForTest typeAssist;
    const OneSentence s;
    OcrPageFrame f(QStringLiteral("<p>|</p>"), true);
    f.view()->setPicture(s.page);
    f.view()->setRegions({s.region}, QStringLiteral("test"));
    ASSERT_TRUE(f.processAndWait());
    EXPECT_EQ(f.messages, (QStringList{QStringLiteral("Recognizing region 1 of 1 ..."), QStringLiteral("OCR Complete.")}));
    const QString read = f.composeText();
    EXPECT_GE(ThaanaAccuracy(read, s.text), 0.85) << read.toStdString() << "\nagainst\n" << s.text.toStdString();
    f.ed->UndoCompose();
    EXPECT_EQ(NormalizedText(f.composeText()), QString());
}

TEST(ThaanaOcrPage, FailuresGoToTheMessagesAndNothingIsLost)
{
    const OneSentence s;
    {
        // A white region: the recogniser's error is a message, not text.
        TypeAssistFolderForTest typeAssist;
        OcrPageFrame f(QStringLiteral("<p>|</p>"), true);
        f.view()->setPicture(s.page);
        f.view()->setRegions({{250, 1500, 600, 300}}, QStringLiteral("test"));
        ASSERT_TRUE(f.processAndWait());
        EXPECT_EQ(f.messages, (QStringList{QStringLiteral("Recognizing region 1 of 1 ..."),
                                           QString::fromLatin1(LinesNotDetectedText), QStringLiteral("OCR Complete.")}));
        EXPECT_EQ(NormalizedText(f.composeText()), QString());
    }
    {
        // No word lists, neither the user's nor the shipped ones: the text
        // as read goes in, and the reason is told.
        ScratchDir empty;
        TypeAssistFolderForTest typeAssist(empty.path() + u'/');
        OcrPageFrame f(QStringLiteral("<p>|</p>"), true);
        ASSERT_TRUE(QFile::link(shareDir() + QStringLiteral("thaanaocr"), empty.path() + QStringLiteral("/thaanaocr")));
        CommonDataFolder = empty.path() + u'/';
        f.view()->setPicture(s.page);
        f.view()->setRegions({s.region}, QStringLiteral("test"));
        ASSERT_TRUE(f.processAndWait());
        ASSERT_EQ(f.messages.size(), 3) << f.messages.join(u'\n').toStdString();
        EXPECT_TRUE(f.messages[1].startsWith(QStringLiteral("Cannot open the OCR word lists: SQLite Error 14 - ")))
            << f.messages[1].toStdString();
        EXPECT_GE(ThaanaAccuracy(f.composeText(), s.text), 0.7) << f.composeText().toStdString();
        CommonDataFolder = shareDir();
    }
    {
        // No glyph stores: nothing runs.
        TypeAssistFolderForTest typeAssist;
        OcrPageFrame f(QStringLiteral("<p>|</p>"), true);
        ScratchDir empty;
        CommonDataFolder = empty.path() + u'/';
        f.view()->setPicture(s.page);
        f.view()->setRegions({s.region}, QStringLiteral("test"));
        f.button("processocrbtn")->click();
        ASSERT_EQ(f.messages.size(), 1);
        EXPECT_TRUE(f.messages[0].startsWith(QStringLiteral("Cannot read Thaana pictures: Cannot read "))) << f.messages[0].toStdString();
        EXPECT_FALSE(f.page()->Busy());
        EXPECT_EQ(NormalizedText(f.composeText()), QString());
        CommonDataFolder = shareDir();
    }
}
