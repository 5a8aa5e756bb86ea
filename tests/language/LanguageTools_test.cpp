// The tools bar of the compose page on a loaded document: Latin typed into
// the box becomes Thaana, sentences go to a stub translation service on
// 127.0.0.1 and come back as text, the language report reads the locale
// table for the keyboard layout in use, and Speak needs a selection.
#include "LanguageToolsTestSupport.h"

#include "docframe/CaretLinePlace.h"
#include "engine/dom/Document.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "language/tools/LanguageReport.h"
#include "language/tools/SpeechOutput.h"
#include "services/thaana/ThaanaText.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QToolButton>
#include <QUrlQuery>

namespace mirevo {
namespace {

using test::StubService;
using test::ToolsFrame;

// Transliteration switched on with no service set up: only the program's
// own Divehi conversion is left, and it is chosen.
void switchOnLocalTransliteration(ToolsFrame &tf)
{
    // Both the default address and this frame's own are cleared, so pressing ltxlite has no remote
    // service to reach and only the local conversion can be switched on.
    LanguageService::setDefaultBaseAddress({});
    tf.tools->Service().setBaseAddress({});
    tf.openTools();
    tf.tools->ltxlite->click();
    ASSERT_TRUE(tf.tools->TranslitOn());
    ASSERT_EQ(tf.tools->TranslitTarget(), QStringLiteral("dv"));
}

// The word is converted as typed, blank included, through the phonetic form; the trim then drops
// surrounding whitespace, so expected values add the blank the box emits themselves.
QString thaana(const QString &latinWithBlank)
{
    return PhoneticToThaana(LatinToPhonetic(latinWithBlank).trimmed());
}

TEST(LanguageTools, LatinTypedInTheBoxIsInsertedAsThaana)
{
    // Each row gives the keys typed, the text expected after the document's old text, and the
    // paragraphs expected to be added: "dhivehi raajje " gives two converted words, each with a
    // blank; "dhivehi\r" gives the word with no blank; "raajje." converts the full stop too; a
    // lone blank gives nothing.
    const struct {
        QString keys;
        QString inserted;
        int newParagraphs;
    } cases[] = {
        {QStringLiteral("dhivehi "), thaana(QStringLiteral("dhivehi ")) + u' ', 0},
        {QStringLiteral("dhivehi raajje "), thaana(QStringLiteral("dhivehi ")) + u' ' + thaana(QStringLiteral("raajje ")) + u' ', 0},
        {QStringLiteral("dhivehi\r"), thaana(QStringLiteral("dhivehi ")), 0},
        {QStringLiteral("raajje."), thaana(QStringLiteral("raajje ")) + PhoneticToThaana(QStringLiteral(".")), 0},
        // Enter in the empty box is a new paragraph in the document.
        {QStringLiteral("dhivehi\r\r"), thaana(QStringLiteral("dhivehi ")), 1},
        {QStringLiteral(" "), QString(), 0},
    };
    // A fresh frame for each row, so the before text and paragraph count are those of the loaded
    // document and not the previous row's output.
    for (const auto &c : cases) {
        ToolsFrame tf;
        ASSERT_TRUE(tf.loadedOk);
        switchOnLocalTransliteration(tf);
        const QString before = tf.text();
        const int paragraphs = tf.paragraphs();
        tf.type(c.keys);
        // The keys are attached to the failure output so that a failing row can be told apart.
        EXPECT_EQ(tf.text(), before + c.inserted) << c.keys.toStdString();
        EXPECT_EQ(tf.paragraphs(), paragraphs + c.newParagraphs) << c.keys.toStdString();
        // A blank in an empty box stays there; everything else was used.
        EXPECT_EQ(tf.tools->LangToolInput->text(), c.keys == QStringLiteral(" ") ? QStringLiteral(" ") : QString());
        // No partial word remains in the box after any row, so the preview must be gone.
        EXPECT_FALSE(tf.tools->InputHintShown()) << c.keys.toStdString();
    }
    // Guards the table: if the conversion returned its input, every row would pass with no Thaana
    // at all.
    ASSERT_NE(thaana(QStringLiteral("dhivehi ")), QStringLiteral("dhivehi"));
}

TEST(LanguageTools, TheBoxPreviewsItsThaanaInAHintAndTypingIsOneUndoStepPerWord)
{
    ToolsFrame tf;
    ASSERT_TRUE(tf.loadedOk);
    switchOnLocalTransliteration(tf);
    // Without a blank, "raa" is an unfinished word: it stays in the box and its Thaana is only
    // previewed.
    tf.type(QStringLiteral("raa"));
    ASSERT_TRUE(tf.tools->InputHintShown());
    ASSERT_NE(tf.tools->Hint(), nullptr);
    // The preview is converted from the word with a blank appended and is not trimmed, unlike
    // thaana().
    EXPECT_EQ(tf.tools->Hint()->text(), PhoneticToThaana(LatinToPhonetic(QStringLiteral("raa "))));
    EXPECT_TRUE(tf.tools->Hint()->isVisible());
    // By the caret, under the line it writes into, not over it.
    {
        engine::HtmlView *le = tf.frame->com_le;
        const CaretLine line = CaretLineOf(le);
        ASSERT_TRUE(line.valid);
        // The caret line is in viewport coordinates; mapping its top-left to global gives a screen
        // rectangle, which is compared with the hint's geometry.
        const QRect onScreen(le->viewport()->mapToGlobal(line.line.topLeft()), line.line.size());
        const QRect hint = tf.tools->Hint()->geometry();
        EXPECT_FALSE(hint.intersects(onScreen));
        // QRect::bottom() is top plus height minus one, so bottom()+1 is the first pixel row under
        // the line, where the hint must start.
        EXPECT_EQ(hint.top(), onScreen.bottom() + 1);
    }
    // The blank finishes the word: it is inserted and the preview goes away.
    tf.type(QStringLiteral(" "));
    EXPECT_FALSE(tf.tools->InputHintShown());
    EXPECT_FALSE(tf.tools->Hint()->isVisible());
    // Emptying the box takes the hint away.
    tf.type(QStringLiteral("x"));
    EXPECT_TRUE(tf.tools->InputHintShown());
    // The box is cleared without any key being typed, and the hint still hides.
    tf.tools->LangToolInput->clear();
    EXPECT_FALSE(tf.tools->InputHintShown());
    // The word went in through the editor: undo takes it out.
    EXPECT_TRUE(tf.frame->Changes().Modified());
    // One Undo must remove the word the blank inserted; the "x" never reached the document, since
    // the box was cleared first.
    tf.frame->com_le->execCommand(QStringLiteral("Undo"));
    EXPECT_FALSE(tf.text().contains(thaana(QStringLiteral("raa "))));
}

// A stub that translates to "[<to>] <text>" and transliterates to the
// candidates "<text>!", "second".
StubService echoService()
{
    // The stub sees the raw request target, path plus query; q and langpair are fully decoded, and
    // the target language is the part after the bar, so langpair=en%7Cfr gives "fr".
    return StubService([](const QByteArray &target) -> StubService::Reply {
        const QUrlQuery q(QUrl::fromEncoded(target).query());
        const QString text = q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        const QString to = q.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded).section(u'|', 1);
        // Checked first, so both translation and transliteration requests whose text starts with
        // "fail" get 503.
        if (text.startsWith(QStringLiteral("fail")))
            return {503, "busy"};
        // Trimming and appending "!" lets a test see that the first candidate was used and that
        // the blank was stripped from it.
        if (target.contains("/transliterate"))
            return {200, StubService::transliteration({text.trimmed() + u'!', QStringLiteral("second")})};
        if (text.startsWith(QStringLiteral("markup")))
            return {200, StubService::translation(QStringLiteral("<b>bold</b> &amp; more"))};
        return {200, StubService::translation(u'[' + to + QStringLiteral("] ") + text)};
    });
}

// Points the tools and the probe at the stub (the probe reaches it too).
void useService(ToolsFrame &tf, const StubService &stub)
{
    // The tools take a URL base, the probe only host and port, both pointing at the same stub.
    tf.tools->Service().setBaseAddress(stub.base());
    ConnectivityProbe::setHost(QStringLiteral("127.0.0.1:%1").arg(stub.port()));
}

TEST(LanguageTools, SentencesAreTranslatedAndTheAnswerGoesInAsText)
{
    StubService stub = echoService();
    ToolsFrame tf;
    ASSERT_TRUE(tf.loadedOk);
    useService(tf, stub);
    tf.openTools();
    // The spy is made before the click, so no probeHandled emission can be missed.
    QSignalSpy probed(tf.tools, &LanguageTools::probeHandled);
    tf.tools->ltxlate->click();
    ASSERT_TRUE(probed.wait(10000));
    // The first argument of probeHandled says whether the service was reached.
    ASSERT_TRUE(probed.first().at(0).toBool());
    EXPECT_TRUE(tf.tools->ltxlatelangcmb->isVisibleTo(tf.frame.get()));
    // The last three messages, in this order, follow a successful probe.
    EXPECT_EQ(tf.messages.mid(tf.messages.size() - 3),
              (QStringList{QStringLiteral("End sentence with punctuation mark"), QStringLiteral("Connected"), QStringLiteral("Ready")}));
    // The language is chosen by its item data, the code, not by its caption.
    tf.tools->ltxlatelangcmb->setCurrentIndex(tf.tools->ltxlatelangcmb->findData(QStringLiteral("fr")));

    // The blank does not send; the full stop does and goes with the text.
    QSignalSpy handled(tf.tools, &LanguageTools::requestHandled);
    tf.type(QStringLiteral("Good day "));
    // A blank alone sends nothing; the text waits in the box until a sentence mark.
    EXPECT_TRUE(stub.targets.isEmpty());
    EXPECT_EQ(tf.tools->LangToolInput->text(), QStringLiteral("Good day "));
    tf.type(QStringLiteral("."));
    ASSERT_TRUE(handled.wait(10000));
    ASSERT_EQ(stub.targets.size(), 1);
    // The text goes as typed, blank before the stop included, percent-encoded, with English as the
    // source.
    EXPECT_TRUE(stub.targets.first().startsWith("/ajax/services/language/translate?v=1.0&q=Good%20day%20.&langpair=en%7Cfr"))
        << stub.targets.first().toStdString();
    // After a full stop the answer is followed by a blank.
    EXPECT_TRUE(tf.text().contains(QStringLiteral("[fr] Good day . "))) << tf.text().toStdString();

    // Markup in an answer is text, never elements.
    tf.type(QStringLiteral("markup!"));
    ASSERT_TRUE(handled.wait(10000));
    EXPECT_TRUE(tf.text().contains(QStringLiteral("<b>bold</b> & more "))) << tf.text().toStdString();
    EXPECT_TRUE(tf.frame->ComposeRoot()->getElementsByTagName(QStringLiteral("B")).isEmpty());

    // A failing service inserts nothing and says so.
    const QString before = tf.text();
    // A question mark ends a sentence too; the stub answers 503 for this text.
    tf.type(QStringLiteral("fail?"));
    ASSERT_TRUE(handled.wait(10000));
    EXPECT_EQ(tf.text(), before);
    EXPECT_EQ(tf.messages.last(), QStringLiteral("No answer from the translation service"));

    // Enter sends without a blank after the answer and starts a paragraph.
    const int paragraphs = tf.paragraphs();
    // Enter sends the sentence, puts the answer in with no trailing blank and starts a new
    // paragraph, as the next three checks show.
    tf.type(QStringLiteral("Last\r"));
    ASSERT_TRUE(handled.wait(10000));
    EXPECT_TRUE(tf.text().contains(QStringLiteral("[fr] Last"))) << tf.text().toStdString();
    EXPECT_FALSE(tf.text().contains(QStringLiteral("[fr] Last ")));
    EXPECT_EQ(tf.paragraphs(), paragraphs + 1);
}

TEST(LanguageTools, OnlineTransliterationSendsTheWordAndInsertsTheFirstCandidate)
{
    StubService stub = echoService();
    ToolsFrame tf;
    ASSERT_TRUE(tf.loadedOk);
    useService(tf, stub);
    tf.openTools();
    QSignalSpy probed(tf.tools, &LanguageTools::probeHandled);
    tf.tools->ltxlite->click();
    ASSERT_TRUE(probed.wait(10000));
    ASSERT_TRUE(tf.tools->ltxlitlangcmb->isEnabled());
    tf.tools->ltxlitlangcmb->setCurrentIndex(tf.tools->ltxlitlangcmb->findData(QStringLiteral("hi")));
    QSignalSpy handled(tf.tools, &LanguageTools::requestHandled);
    // The blank ends the word and sends it with the blank still in q.
    tf.type(QStringLiteral("namaste "));
    ASSERT_TRUE(handled.wait(10000));
    ASSERT_EQ(stub.targets.size(), 1);
    EXPECT_TRUE(stub.targets.first().startsWith("/ajax/services/language/transliterate?v=1.0&q=namaste%20&langpair=en%7Chi"))
        << stub.targets.first().toStdString();
    // Only the first candidate, followed by a blank, goes into the document.
    EXPECT_TRUE(tf.text().contains(QStringLiteral("namaste! "))) << tf.text().toStdString();
    EXPECT_FALSE(tf.text().contains(QStringLiteral("second")));
}

TEST(LanguageTools, WithoutTheServiceTranslationSwitchesOffAndTransliterationKeepsDivehi)
{
    ToolsFrame tf;
    ASSERT_TRUE(tf.loadedOk);
    // Nothing listens on closedPort, so both the service and the probe fail to connect.
    tf.tools->Service().setBaseAddress(QStringLiteral("http://127.0.0.1:%1").arg(test::closedPort()));
    ConnectivityProbe::setHost(QStringLiteral("127.0.0.1:%1").arg(test::closedPort()));
    tf.openTools();
    QSignalSpy probed(tf.tools, &LanguageTools::probeHandled);
    tf.tools->ltxlate->click();
    ASSERT_TRUE(probed.wait(10000));
    // The false argument is the failed probe.
    EXPECT_FALSE(probed.first().at(0).toBool());
    EXPECT_EQ(tf.messages.last(), QStringLiteral("Cannot access the Internet"));
    // A failed probe switches translation off entirely: state, button and language box.
    EXPECT_FALSE(tf.tools->TranslateOn());
    EXPECT_FALSE(tf.tools->ltxlate->isChecked());
    EXPECT_FALSE(tf.tools->ltxlatelangcmb->isVisibleTo(tf.frame.get()));

    // Transliteration reports the same failure but stays on with the local Divehi conversion, and
    // its language box is disabled so no remote target can be chosen.
    tf.tools->ltxlite->click();
    ASSERT_TRUE(probed.wait(10000));
    EXPECT_EQ(tf.messages.last(), QStringLiteral("Cannot access the Internet"));
    EXPECT_TRUE(tf.tools->TranslitOn());
    EXPECT_EQ(tf.tools->TranslitTarget(), QStringLiteral("dv"));
    EXPECT_FALSE(tf.tools->ltxlitlangcmb->isEnabled());
    // Typing still converts locally with no service reachable.
    tf.type(QStringLiteral("raajje "));
    EXPECT_TRUE(tf.text().contains(thaana(QStringLiteral("raajje ")))) << tf.text().toStdString();

    // No address at all says so instead of probing.
    ToolsFrame unset;
    ASSERT_TRUE(unset.loadedOk);
    unset.tools->Service().setBaseAddress({});
    unset.openTools();
    unset.tools->ltxlate->click();
    EXPECT_TRUE(unset.messages.contains(QStringLiteral("No translation service is set up")));
    EXPECT_FALSE(unset.tools->TranslateOn());
}

TEST(LanguageTools, ALanguageNeitherServiceKnowsUsesEnglish)
{
    StubService stub = echoService();
    ToolsFrame tf;
    ASSERT_TRUE(tf.loadedOk);
    // A language known to neither service: each of the two services reports it and falls back, so
    // the pair of messages appears twice.
    tf.life->SetDocumentLanguage({QStringLiteral("si"), QStringLiteral("sinhala"), QStringLiteral("sin"), {}});
    useService(tf, stub);
    tf.openTools();
    const QStringList twice{QStringLiteral("Translation from sinhala not available"), QStringLiteral("Using English instead"),
                            QStringLiteral("Translation from sinhala not available"), QStringLiteral("Using English instead")};
    EXPECT_EQ(tf.messages, twice);
    EXPECT_EQ(tf.tools->TranslateFrom(), QStringLiteral("en"));
    EXPECT_EQ(tf.tools->TranslitFrom(), QStringLiteral("en"));
    // Filled once: opening again says nothing.
    tf.frame->ctlangtools->setChecked(false);
    tf.tools->ctlangtoolsClick();
    tf.openTools();
    // The message list is unchanged, so the fallback is not reported again on reopening.
    EXPECT_EQ(tf.messages, twice);

    QSignalSpy probed(tf.tools, &LanguageTools::probeHandled);
    tf.tools->ltxlate->click();
    ASSERT_TRUE(probed.wait(10000));
    QSignalSpy handled(tf.tools, &LanguageTools::requestHandled);
    tf.type(QStringLiteral("Hello."));
    ASSERT_TRUE(handled.wait(10000));
    ASSERT_FALSE(stub.targets.isEmpty());
    // Only the source half of langpair is checked: English.
    EXPECT_TRUE(stub.targets.last().contains("&langpair=en%7C")) << stub.targets.last().toStdString();

    // Divehi is transliterated from, but translated from English.
    ToolsFrame dv;
    ASSERT_TRUE(dv.loadedOk);
    dv.life->SetDocumentLanguage({QStringLiteral("dv"), QStringLiteral("divehi"), QStringLiteral("div"), {}});
    dv.openTools();
    EXPECT_EQ(dv.messages, (QStringList{QStringLiteral("Translation from divehi not available"),
                                        QStringLiteral("Using English instead")}));
    EXPECT_EQ(dv.tools->TranslateFrom(), QStringLiteral("en"));
    EXPECT_EQ(dv.tools->TranslitFrom(), QStringLiteral("dv"));
}

// The X groups of a session with US English, Dhivehi and a layout of a
// language the locale table does not hold.
class Groups : public KeyboardBackend {
public:
    // Index that currentGroup returns; tests set it directly and lockGroup sets it too.
    int current = 0;
    QList<KeyboardLayout> groups() override
    {
        QList<KeyboardLayout> list;
        const struct {
            const char *name;
            quint16 lcid;
        } g[] = {{"English (US)", 0x0409}, {"Dhivehi", 0x0465}, {"Unknown", 0x7F7F}};
        for (int i = 0; i < 3; ++i) {
            KeyboardLayout k;
            k.group = i;
            // Name and language are the same string here.
            k.name = k.language = QString::fromLatin1(g[i].name);
            // Id and handle are built from the same code; the handle also carries the group's
            // index.
            k.id = KeyboardLayoutId(g[i].lcid, false);
            k.handle = KeyboardLayoutHandle(g[i].lcid, false, i);
            list << k;
        }
        return list;
    }
    int currentGroup() override { return current; }
    // Switching always succeeds.
    bool lockGroup(int group) override
    {
        current = group;
        return true;
    }
};

TEST(LanguageTools, TheReportReadsTheLanguageOfTheLayoutInUse)
{
    auto backend = std::make_unique<Groups>();
    Groups *groups = backend.get();
    // The backend is moved into the frame; the raw pointer stays usable while the frame lives and
    // steers the group in use.
    ToolsFrame tf(false, std::move(backend));
    ASSERT_TRUE(tf.loadedOk);
    const DocumentFile &file = tf.frame->File();
    // The load reported without messages: US English.
    EXPECT_EQ(file.DocLangCode(), QStringLiteral("en"));
    EXPECT_EQ(file.DocLangIso(), QStringLiteral("eng"));
    EXPECT_TRUE(tf.messages.isEmpty());
    // An English document gets a summary, which contains the common word "the".
    EXPECT_TRUE(file.SummaryData().contains(QStringLiteral("the"), Qt::CaseInsensitive));

    groups->current = 1;
    // Switching to group 1 and reporting changes the document's language fields to Divehi.
    tf.tools->ReportLanguageCapabilities(true);
    EXPECT_EQ(file.DocLangCode(), QStringLiteral("dv"));
    EXPECT_EQ(file.DocLangName(), QStringLiteral("divehi"));
    EXPECT_EQ(file.DocLangIso(), QStringLiteral("div"));
    ASSERT_GE(tf.messages.size(), 5);
    EXPECT_EQ(tf.messages.at(0), QStringLiteral("Installed Capabilities for Divehi:"));
    EXPECT_EQ(tf.messages.at(1), QStringLiteral("OCR Not Available"));
    EXPECT_EQ(tf.messages.last(), QStringLiteral("Summary is unsupported"));
    // The summary is emptied for a language where it is unsupported.
    EXPECT_TRUE(file.SummaryData().isEmpty());
    // The report is no document change.
    EXPECT_FALSE(tf.frame->Changes().Modified());

    // A layout the table does not know leaves the fields as they were.
    tf.messages.clear();
    // The unknown group leaves the fields as they were, and the report still names Divehi.
    groups->current = 2;
    tf.tools->ReportLanguageCapabilities(true);
    EXPECT_EQ(file.DocLangCode(), QStringLiteral("dv"));
    EXPECT_EQ(file.DocLangIso(), QStringLiteral("div"));
    EXPECT_EQ(tf.messages.first(), QStringLiteral("Installed Capabilities for Divehi:"));

    // Back to group 0: English, where the summary is supported.
    groups->current = 0;
    tf.messages.clear();
    tf.tools->ReportLanguageCapabilities(true);
    EXPECT_EQ(tf.messages.first(), QStringLiteral("Installed Capabilities for English:"));
    EXPECT_EQ(tf.messages.last(), QStringLiteral("Summary is supported"));
}

TEST(LanguageTools, CapabilitiesComeFromTheDictionariesAndTheFilesThere)
{
    test::ScratchDir dir;
    const QString tess = dir.path() + QStringLiteral("/tess/"), assist = dir.path() + QStringLiteral("/assist/");
    QDir().mkpath(tess);
    QDir().mkpath(assist);
    // The files are empty: only their names and places matter.
    for (const QString &name : {tess + QStringLiteral("eng.traineddata"), tess + QStringLiteral("div.traineddata"),
                                assist + QStringLiteral("div.ngrams")}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Entries are name=path, and only the name part is matched with the language.
    const QStringList dictionaries{QStringLiteral("English (United States)=/usr/share/hunspell/en_US"),
                                   QStringLiteral("Divehi=/data/dv")};
    const DocumentLanguage english{QStringLiteral("en"), QStringLiteral("english"), QStringLiteral("eng"), {}};
    const DocumentLanguage divehi{QStringLiteral("dv"), QStringLiteral("divehi"), QStringLiteral("div"), {}};
    const DocumentLanguage french{QStringLiteral("fr"), QStringLiteral("french"), QStringLiteral("fra"), {}};
    // English has OCR data but no eng.ngrams, so Type Assist is not available; Divehi has
    // div.ngrams; French has none of the three.
    EXPECT_EQ(CapabilityLines(english, dictionaries, tess, assist),
              (QStringList{QStringLiteral("OCR Available"), QStringLiteral("Spellcheck is available"),
                           QStringLiteral("Type Assist is not available")}));
    // Divehi OCR is never offered, whatever data is there.
    EXPECT_EQ(CapabilityLines(divehi, dictionaries, tess, assist),
              (QStringList{QStringLiteral("OCR Not Available"), QStringLiteral("Spellcheck is available"),
                           QStringLiteral("Type Assist is Available")}));
    EXPECT_EQ(CapabilityLines(french, dictionaries, tess, assist),
              (QStringList{QStringLiteral("OCR Not Available"), QStringLiteral("Spellcheck not available"),
                           QStringLiteral("Type Assist is not available")}));
    // The path of a dictionary is no language.
    EXPECT_EQ(CapabilityLines(french, {QStringLiteral("Other=/data/french")}, tess, assist).at(1),
              QStringLiteral("Spellcheck not available"));
}

TEST(LanguageTools, AMissingLocaleTableGivesEnglishAndSaysSo)
{
    // An empty folder, so no locale table is found once CommonDataFolder points there.
    test::ScratchDir share;
    ToolsFrame tf(false, std::make_unique<Groups>());
    ASSERT_TRUE(tf.loadedOk);
    // Divehi is set first, so falling back to English is visible in all three fields.
    tf.life->SetDocumentLanguage({QStringLiteral("dv"), QStringLiteral("divehi"), QStringLiteral("div"), {}});
    CommonDataFolder = share.path() + u'/';
    tf.tools->ReportLanguageCapabilities(true);
    EXPECT_EQ(tf.frame->File().DocLangCode(), QStringLiteral("en"));
    EXPECT_EQ(tf.frame->File().DocLangName(), QStringLiteral("english"));
    EXPECT_EQ(tf.frame->File().DocLangIso(), QStringLiteral("eng"));
    ASSERT_FALSE(tf.messages.isEmpty());
    EXPECT_TRUE(tf.messages.first().startsWith(QStringLiteral("The language table cannot be read"))) << tf.messages.first().toStdString();
    EXPECT_EQ(tf.messages.last(), QStringLiteral("Summary is unsupported"));
}

TEST(LanguageTools, SpeakNeedsASelection)
{
    ToolsFrame tf;
    ASSERT_TRUE(tf.loadedOk);
    // No text is selected, so Speak only shows a message and starts no speech.
    tf.tools->speakbtnClick();
    EXPECT_EQ(tf.messages, QStringList{QStringLiteral("Select the text to speak")});
    EXPECT_FALSE(tf.tools->Speech().Busy());
}

} // namespace
} // namespace mirevo
