// The File page's "Send To" section: its toggle buttons and sections, the
// blog frame posting through the PHP scripts to a local XML-RPC and Atom
// stub, and the hand-over of a document to the desktop's mail program (a
// stand-in that records what it was given).

#include "exchange/send/BlogPosting.h"
#include "exchange/send/MailSend.h"
#include "exchange/send/SendTo.h"
#include "exchange/send/Tqwfile_sendtoblog.h"

#include "layoutpage/LayoutFrameFixture.h"
#include "services/FoundationFixture.h"
#include "shell/LocalHttpService.h"

#include "docframe/docdb/DocFileFormat.h"
#include "services/ConnectivityProbe.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Non-Latin text that must come through the RPC categories and the mailto body byte for byte.
const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");

// A frame over a saved document whose text starts with its title.
QString titledDocument()
{
    // The first paragraph equals the title typed later, "Pages", so the post text is expected to
    // leave it out.
    return QStringLiteral("<P dir=ltr>Pages</P><P dir=ltr>Body line one</P><P dir=ltr>line two</P>");
}

// Collects every DocMessageShown line and opens the File page, so the Send To buttons are visible
// before a test starts.
struct SendFrame : LayoutFrame {
    SendToPart *send = nullptr;
    QStringList messages;

    explicit SendFrame(const QString &content = titledDocument()) : LayoutFrame(content)
    {
        send = frame->Part<SendToPart>();
        QObject::connect(frame.get(), &TQWDocFrm::DocMessageShown, [this](const QString &l) { messages << l; });
        frame->ShowPage(TQWDocFrm::PageFile);
        settle();
    }
    // Messages are stored as MessageLine formats them, so the text to find must go through the
    // same function.
    bool said(const QString &text) const { return messages.contains(TQWDocFrm::MessageLine(text)); }
    // Counts only visible frames under sendtab; a frame that is hidden but not yet deleted is not
    // counted.
    QList<Tqwfile_sendtoblog *> blogFrames() const
    {
        QList<Tqwfile_sendtoblog *> out;
        for (Tqwfile_sendtoblog *b : send->sendtab()->findChildren<Tqwfile_sendtoblog *>())
            if (b->isVisible())
                out << b;
        return out;
    }
};

// One value of an XML-RPC call: text, or members, or items.
struct RpcValue {
    // Nested members and items let one type hold a whole struct or array tree; plain scalars use
    // text only.
    QString text;
    QMap<QString, RpcValue> members;
    QList<RpcValue> items;
};

// Reads the children of a value element: a struct becomes members keyed by name, an array becomes
// items read through its data element, and any other typed element becomes text. A value written
// as bare text with no type element leaves text empty, since no start element is read.
RpcValue readValue(QXmlStreamReader &x)
{
    RpcValue v;
    while (x.readNextStartElement()) {
        const QString name = x.name().toString();
        if (name == u"struct") {
            while (x.readNextStartElement()) { // member
                QString key;
                RpcValue member;
                while (x.readNextStartElement()) {
                    if (x.name() == u"name")
                        key = x.readElementText();
                    else if (x.name() == u"value")
                        member = readValue(x);
                    else
                        x.skipCurrentElement();
                }
                // A member without a name element is stored under an empty key, and a repeated
                // name overwrites the earlier one.
                v.members.insert(key, member);
            }
        } else if (name == u"array") {
            while (x.readNextStartElement()) { // data
                while (x.readNextStartElement())
                    v.items << readValue(x);
            }
        } else {
            v.text = x.readElementText();
        }
    }
    return v;
}

// The method name and parameters of an XML-RPC call.
QPair<QString, QList<RpcValue>> readCall(const QByteArray &body)
{
    QXmlStreamReader x(body);
    QString method;
    QList<RpcValue> params;
    if (x.readNextStartElement()) { // methodCall
        while (x.readNextStartElement()) {
            if (x.name() == u"methodName") {
                method = x.readElementText();
            } else if (x.name() == u"params") {
                // Each param holds one value, and that value's child is read by readValue.
                while (x.readNextStartElement()) // param
                    while (x.readNextStartElement()) // value
                        params << readValue(x);
            } else {
                x.skipCurrentElement();
            }
        }
    }
    return {method, params};
}

// Wraps one value in a single-param methodResponse, which is the shape the client reads back.
QByteArray rpcAnswer(const QByteArray &value)
{
    return "<?xml version=\"1.0\"?>\n<methodResponse><params><param><value>" + value
        + "</value></param></params></methodResponse>";
}

// A blog on 127.0.0.1: WordPress's XML-RPC and Blogger's post feed.
struct BlogStub {
    QMutex mutex;
    QList<HttpRequest> requests;
    LocalHttpService service{[this](const HttpRequest &r) {
        {
            QMutexLocker lock(&mutex);
            requests << r;
        }
        if (r.target.endsWith("/feeds/posts/default"))
            return HttpReply{"application/atom+xml",
                             "<?xml version='1.0'?><entry xmlns='http://www.w3.org/2005/Atom'>"
                             "<id>tag:blogger.com,1999:blog-77.post-123</id></entry>"};
        if (r.body.contains("<methodName>wp.getCategories</methodName>"))
            return HttpReply{"text/xml", rpcAnswer("<array><data>"
                                                   "<value><struct><member><name>categoryName</name><value><string>History"
                                                   "</string></value></member></struct></value>"
                                                   "<value><struct><member><name>categoryName</name><value><string>"
                                                   + Thaana.toUtf8()
                                                   + "</string></value></member></struct></value>"
                                                     "<value><struct><member><name>categoryName</name><value>News</value>"
                                                     "</member></struct></value></data></array>")};
        return HttpReply{"text/xml", rpcAnswer("<string>42</string>")};
    }};
    // Returns a copy under the lock, so each call sees a snapshot of the requests so far.
    QList<HttpRequest> taken()
    {
        QMutexLocker lock(&mutex);
        return requests;
    }
};

// Points the shared-data folder at the test share and the connectivity probe at the stub, so the
// online check succeeds without a real network. It then opens the Send To section so the blog
// frame exists.
struct BlogFrame : SendFrame {
    BlogStub stub;
    Tqwfile_sendtoblog *blog = nullptr;
    // These members are declared after stub and initialised before the constructor body runs, so
    // they capture the global values before they are changed; the destructor puts them back.
    const QString oldCommon = CommonDataFolder;
    const QString oldProbe = ConnectivityProbe::host();

    BlogFrame()
    {
        CommonDataFolder = shareDir();
        // EXPECT instead of ASSERT, because an ASSERT cannot return from a constructor.
        EXPECT_TRUE(stub.service.listen());
        ConnectivityProbe::setHost(stub.service.hostAndPort());
        frame->sSpeedButton19->click();
        settle();
        blog = send->BlogFrame();
        frame->keywordstxt->setText(QStringLiteral("history maldives"));
        frame->titletxt->setText(QStringLiteral("Pages"));
    }
    ~BlogFrame()
    {
        CommonDataFolder = oldCommon;
        ConnectivityProbe::setHost(oldProbe);
    }
    // Presses the button and waits until the command has ended.
    bool press(QPushButton *button)
    {
        messages.clear();
        button->click();
        return QTest::qWaitFor([this] { return blog && !blog->IsBusy(); }, 60000);
    }
    // The password holds both quote kinds, to show that quotes reach the server unchanged as
    // XML-RPC data.
    void fillWordPress()
    {
        blog->wpblogad->setText(stub.service.base());
        blog->wpun->setText(QStringLiteral("writer"));
        blog->wpp->setText(QStringLiteral("se'cret\"pw"));
    }
};

} // namespace

// Tags 1 to 4 tie each button to its section. Clicking Send To twice must not build a second blog
// frame. sendtab's Tag is 1 while a blog frame lives and 0 once it is freed.
TEST(SendToSection, ToggleButtonsSwitchSectionsAndTheBlogFrameLivesInSendTo)
{
    SendFrame f;
    TQWDocFrm &frame = *f.frame;
    QToolButton *buttons[] = {frame.sSpeedButton18, frame.sSpeedButton19, frame.sSpeedButton20, frame.sSpeedButton21};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(buttons[i]->isVisible()) << i;
        EXPECT_EQ(buttons[i]->property("Tag").toInt(), i + 1);
        EXPECT_TRUE(buttons[i]->isCheckable());
    }
    // The section control starts on the export section.
    EXPECT_EQ(frame.sPageControl1->currentIndex(), 0);
    EXPECT_TRUE(frame.sSpeedButton18->isChecked());
    EXPECT_EQ(f.send->sendtab()->objectName(), QStringLiteral("sendtab"));
    EXPECT_EQ(f.send->BitBtn4->text(), QStringLiteral("Email Message"));
    EXPECT_EQ(f.send->BitBtn4->toolTip(), QStringLiteral("<b>Send as Email message </b><br><br> Creates an email message "
                                                         "with the document as the message body"));
    EXPECT_EQ(f.send->BitBtn1->text(), QStringLiteral("Email Attachment"));
    EXPECT_EQ(f.send->BitBtn1->toolTip(), QStringLiteral("<b>Send as email attachment </b><br><br> Creates an email with "
                                                         "the document as a mail attachment"));

    // Send To twice: one blog frame.
    frame.sSpeedButton19->click();
    frame.sSpeedButton19->click();
    settle();
    EXPECT_EQ(frame.sPageControl1->currentIndex(), 1);
    EXPECT_TRUE(frame.sSpeedButton19->isChecked());
    EXPECT_FALSE(frame.sSpeedButton18->isChecked());
    EXPECT_EQ(f.blogFrames().size(), 1);
    EXPECT_EQ(f.send->sendtab()->property("Tag").toInt(), 1);
    ASSERT_TRUE(f.send->BlogFrame());
    EXPECT_EQ(f.send->BlogFrame()->DocFrame, &frame);

    // Leaving without changes: freed, nothing said.
    QPointer<Tqwfile_sendtoblog> first = f.send->BlogFrame();
    frame.sSpeedButton20->click();
    settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(f.send->sendtab()->property("Tag").toInt(), 0);
    EXPECT_EQ(frame.sPageControl1->currentIndex(), 2);
    EXPECT_FALSE(f.said(QStringLiteral("Save the file first for best results")));

    // With unsaved changes the writer is told.
    frame.sSpeedButton19->click();
    settle();
    QPointer<Tqwfile_sendtoblog> second = f.send->BlogFrame();
    ASSERT_TRUE(second);
    EXPECT_NE(second.data(), first.data());
    // Reporting a property change marks the document unsaved, so leaving the blog section shows
    // the save hint.
    frame.Changes().Report(ModifiedState::Change::Properties);
    frame.sSpeedButton18->click();
    settle();
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(f.said(QStringLiteral("Save the file first for best results")));
    EXPECT_EQ(frame.sPageControl1->currentIndex(), 0);
}

// The third category comes back as a bare value, so the list shows that the client reads untyped
// values too.
TEST(BlogPost, GetCategoriesFillsTheListAndAPostCarriesTheDocumentAsData)
{
    BlogFrame f;
    ASSERT_TRUE(f.blog);
    f.fillWordPress();
    ASSERT_TRUE(f.press(f.blog->wpgetcateg));
    QStringList names;
    for (int i = 0; i < f.blog->wpcategs->count(); ++i)
        names << f.blog->wpcategs->item(i)->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("History"), Thaana, QStringLiteral("News")}));
    ASSERT_EQ(f.stub.taken().size(), 1);
    EXPECT_TRUE(f.stub.taken()[0].target == "/xmlrpc.php");
    auto [method, params] = readCall(f.stub.taken()[0].body);
    EXPECT_EQ(method, QStringLiteral("wp.getCategories"));
    // The three params are checked from the second on: user name, then password.
    ASSERT_EQ(params.size(), 3);
    EXPECT_EQ(params[1].text, QStringLiteral("writer"));
    EXPECT_EQ(params[2].text, QStringLiteral("se'cret\"pw"));

    // No category ticked; comments allowed, trackbacks not; published.
    f.blog->wpac->setChecked(true);
    f.blog->wpbt->setChecked(false);
    f.blog->wppost->click();
    // Checked right after the click and before any wait, which shows the post runs asynchronously
    // and both buttons stay locked while it is busy.
    EXPECT_FALSE(f.blog->wppost->isEnabled());
    EXPECT_FALSE(f.blog->wpgetcateg->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.blog->IsBusy(); }, 60000));
    EXPECT_TRUE(f.blog->wppost->isEnabled());
    EXPECT_EQ(f.messages.mid(0, 2), (QStringList{TQWDocFrm::MessageLine(QStringLiteral("Posting...")),
                                                 TQWDocFrm::MessageLine(QStringLiteral("Done"))}));
    EXPECT_TRUE(f.said(QStringLiteral("Posted to WordPress, post 42")));
    ASSERT_EQ(f.stub.taken().size(), 2);
    std::tie(method, params) = readCall(f.stub.taken()[1].body);
    EXPECT_EQ(method, QStringLiteral("metaWeblog.newPost"));
    ASSERT_EQ(params.size(), 5);
    const auto &post = params[3].members;
    EXPECT_EQ(post.value(QStringLiteral("title")).text, QStringLiteral("Pages"));
    EXPECT_EQ(post.value(QStringLiteral("description")).text, QStringLiteral("Body line one\nline two"));
    EXPECT_EQ(post.value(QStringLiteral("mt_keywords")).text, QStringLiteral("history,maldives"));
    ASSERT_EQ(post.value(QStringLiteral("categories")).items.size(), 1);
    // With no category ticked, the post is sent with "Uncategorized".
    EXPECT_EQ(post.value(QStringLiteral("categories")).items[0].text, QStringLiteral("Uncategorized"));
    EXPECT_EQ(post.value(QStringLiteral("mt_allow_comments")).text, QStringLiteral("1"));
    EXPECT_EQ(post.value(QStringLiteral("mt_allow_pings")).text, QStringLiteral("0"));
    // The fifth parameter is the publish flag: 1 here, 0 for a draft below.
    EXPECT_EQ(params[4].text, QStringLiteral("1"));

    // A ticked category, a draft, and a title written to break out of the
    // script: it arrives as text and nothing of it runs.
    ScratchDir scratch;
    // A file the crafted title would create if any part of it ran as script.
    const QString pwned = scratch.file(QStringLiteral("pwned"));
    const QString title = QStringLiteral("'; system('id'); // \"; file_put_contents('%1', 'x'); //").arg(pwned);
    f.frame->titletxt->setText(title);
    f.frame->keywordstxt->clear();
    // Item 2 is "News", the third category returned by the stub.
    f.blog->wpcategs->item(2)->setCheckState(Qt::Checked);
    f.blog->posttodraft->setChecked(true);
    f.blog->wpac->setChecked(false);
    ASSERT_TRUE(f.press(f.blog->wppost));
    ASSERT_EQ(f.stub.taken().size(), 3);
    std::tie(method, params) = readCall(f.stub.taken()[2].body);
    ASSERT_EQ(params.size(), 5);
    EXPECT_EQ(params[3].members.value(QStringLiteral("title")).text, title);
    EXPECT_EQ(params[3].members.value(QStringLiteral("categories")).items.size(), 1);
    EXPECT_EQ(params[3].members.value(QStringLiteral("categories")).items.value(0).text, QStringLiteral("News"));
    EXPECT_EQ(params[3].members.value(QStringLiteral("mt_keywords")).text, QString());
    EXPECT_EQ(params[3].members.value(QStringLiteral("mt_allow_comments")).text, QStringLiteral("0"));
    EXPECT_EQ(params[4].text, QStringLiteral("0"));
    EXPECT_TRUE(f.said(QStringLiteral("Saved as a draft on WordPress, post 42")));
    EXPECT_FALSE(QFileInfo::exists(pwned));
}

// The address has a trailing slash and the keywords an apostrophe. Each keyword becomes its own
// Atom category term, and the message shows 123 from the entry id the stub returns.
TEST(BlogPost, BloggerShowsTheNewPostsNumber)
{
    BlogFrame f;
    f.blog->bload->setText(f.stub.service.base() + u'/');
    f.blog->bloue->setText(QStringLiteral("me@example.org"));
    f.blog->blop->setText(QStringLiteral("pw"));
    f.frame->keywordstxt->setText(QStringLiteral("history maldives's"));
    ASSERT_TRUE(f.press(f.blog->blopost));
    EXPECT_EQ(f.messages, (QStringList{TQWDocFrm::MessageLine(QStringLiteral("Posting...")),
                                       TQWDocFrm::MessageLine(QStringLiteral("Done")),
                                       TQWDocFrm::MessageLine(QStringLiteral("New Post ID:123"))}));
    ASSERT_EQ(f.stub.taken().size(), 1);
    const HttpRequest r = f.stub.taken()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/feeds/posts/default");
    QXmlStreamReader x(r.body);
    QStringList terms;
    QString content;
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement) {
            if (x.name() == u"category")
                terms << x.attributes().value(QStringLiteral("term")).toString();
            else if (x.name() == u"content")
                content = x.readElementText();
        }
    }
    EXPECT_EQ(terms, (QStringList{QStringLiteral("history"), QStringLiteral("maldives's")}));
    EXPECT_EQ(content, QStringLiteral("Body line one\nline two"));
}

// Each case builds a fresh BlogFrame, so a global changed by one case is restored by that frame's
// destructor before the next. Every refusal must leave the stub untouched and the post button
// enabled again.
TEST(BlogPost, RefusalsComeWithTheirMessageAndReachNoBlog)
{
    struct Case {
        const char *what;
        std::function<void(BlogFrame &)> set;
        QStringList said;
    } cases[] = {
        {"offline", [](BlogFrame &) { ConnectivityProbe::setHost(QStringLiteral("127.0.0.1:1")); },
         {QStringLiteral("Internet connection needed for this function")}},
        {"no address", [](BlogFrame &f) { f.blog->wpblogad->setText(QStringLiteral("  ")); },
         {QStringLiteral("Please enter the blog name")}},
        {"a password in the clear over the network",
         [](BlogFrame &f) { f.blog->wpblogad->setText(QStringLiteral("http://blog.example.org")); },
         {QStringLiteral("The blog address must be an https:// address")}},
        {"no script store", [](BlogFrame &) { CommonDataFolder = QDir::tempPath() + QStringLiteral("/no-store/"); },
         {QStringLiteral("Application error tm12"), QStringLiteral("Please reinstall Mirevo 2011")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BlogFrame f;
        f.fillWordPress();
        c.set(f);
        ASSERT_TRUE(f.press(f.blog->wppost));
        QStringList expected;
        for (const QString &s : c.said)
            expected << TQWDocFrm::MessageLine(s);
        EXPECT_EQ(f.messages, expected);
        EXPECT_TRUE(f.stub.taken().isEmpty());
        EXPECT_TRUE(f.blog->wppost->isEnabled());
    }
}

// ReplaceFirst changes only the first match and leaves text without a match unchanged.
// PhpStringLiteral single-quotes and escapes backslashes and quotes. BlogKeywords gives two spaces
// for empty input and turns blanks into commas.
TEST(BlogPost, ScriptValuesAreDataAndTheScriptsPlacesAreFilledOnce)
{
    EXPECT_EQ(ReplaceFirst(QStringLiteral("a $x b $x"), QStringLiteral("$x"), QStringLiteral("1")), QStringLiteral("a 1 b $x"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("none"), QStringLiteral("$x"), QStringLiteral("1")), QStringLiteral("none"));
    EXPECT_EQ(PhpStringLiteral(QStringLiteral("it's a \\ path")), QStringLiteral("'it\\'s a \\\\ path'"));
    EXPECT_EQ(BlogKeywords(QString()), QStringLiteral("  "));
    EXPECT_EQ(BlogKeywords(QStringLiteral("history maldives")), QStringLiteral("history,maldives"));
    const QString scheme = QStringLiteral("'http://www.blogger.com/atom/ns#'");
    EXPECT_EQ(BloggerCategoryEntries(QStringLiteral("history maldives")),
              QStringLiteral("0 => $gdClient->newCategory('history', %1),1 => $gdClient->newCategory('maldives', %1)").arg(scheme));
    // The blanks become commas before the split; a quoted item keeps its comma.
    EXPECT_EQ(BloggerCategoryEntries(QStringLiteral("\"two words\",x'); die(")),
              QStringLiteral("0 => $gdClient->newCategory('two,words', %1),1 => $gdClient->newCategory('x\\');', %1),"
                             "2 => $gdClient->newCategory('die(', %1)")
                  .arg(scheme));
    EXPECT_EQ(BloggerCategoryStatement(QString()), QString());
    EXPECT_TRUE(BloggerCategoryStatement(QStringLiteral("a")).startsWith(QStringLiteral("$entry->setCategory(array(0 => ")));
    // The title line is dropped only when it matches exactly; a case difference keeps the whole
    // text.
    EXPECT_EQ(BlogPostText(QStringLiteral("Title\r\nBody"), QStringLiteral("Title")), QStringLiteral("Body"));
    EXPECT_EQ(BlogPostText(QStringLiteral("title\r\nBody"), QStringLiteral("Title")), QStringLiteral("title\r\nBody"));

    struct Address {
        QString typed, base, problem;
    } addresses[] = {
        {QStringLiteral(" myblog.example.org/ "), QStringLiteral("https://myblog.example.org"), {}},
        {QStringLiteral("https://myblog.example.org/blog"), QStringLiteral("https://myblog.example.org/blog"), {}},
        {QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("http://127.0.0.1:8080"), {}},
        {QStringLiteral("http://localhost"), QStringLiteral("http://localhost"), {}},
        {QStringLiteral("http://myblog.example.org"), {}, QStringLiteral("The blog address must be an https:// address")},
        {QStringLiteral("ftp://myblog.example.org"), {}, QStringLiteral("The blog address must be an https:// address")},
        {QStringLiteral(""), {}, QStringLiteral("Please enter the blog name")},
        {QStringLiteral("blog.example.org/?x=1"), {}, QStringLiteral("\"blog.example.org/?x=1\" is no blog address")},
    };
    for (const Address &a : addresses) {
        QString problem;
        EXPECT_EQ(BlogBaseAddress(a.typed, &problem), a.base) << a.typed.toStdString();
        EXPECT_EQ(problem, a.problem) << a.typed.toStdString();
    }
}

TEST(MailSend, TheMailProgramGetsTheBodyOrTheSavedFile)
{
    ScratchDir dir;
    const QString args = dir.file(QStringLiteral("args"));
    const QString standIn = dir.file(QStringLiteral("xdg-email"));
    // Writes a shell script that prints each argument on its own line into args and exits with the
    // given code. It also removes the old args, so a stale file cannot pass a later check.
    auto program = [&](int exitCode) {
        ASSERT_TRUE(writeFile(standIn, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toUtf8() + "'\nexit "
                                           + QByteArray::number(exitCode) + "\n"));
        QFile::setPermissions(standIn, QFile::permissions(standIn) | QFileDevice::ExeOwner);
        QFile::remove(args);
    };
    SendFrame f(QStringLiteral("<P dir=ltr>Line one</P><P dir=rtl>") + Thaana + QStringLiteral(" &amp; more?</P>"));
    f.send->Mail().SetMailProgram(standIn);
    QSignalSpy ended(&f.send->Mail(), &MailSender::handOverEnded);
    // What the stand-in was given, once the hand-over has ended.
    auto given = [&] {
        // Returns an empty list when no hand-over ends within 20 s, which fails the comparison
        // instead of hanging.
        if (!ended.wait(20000))
            return QStringList();
        return QString::fromUtf8(readFile(args)).split(u'\n', Qt::SkipEmptyParts);
    };
    program(0);
    f.send->BitBtn4->click();
    // The body is percent-encoded: spaces are %20, the two paragraphs are joined by %0D%0A, & is
    // %26 and ? is %3F.
    EXPECT_EQ(given(), QStringList{QStringLiteral("mailto:?body=Line%20one%0D%0A%DE%8B%DE%A8%DE%88%DE%AC%DE%80%DE%A8%20%26%20more%3F")});
    program(0);
    f.send->BitBtn1->click();
    EXPECT_EQ(given(), (QStringList{QStringLiteral("--attach"), f.path}));

    // xdg-email finds no mail program, or there is no xdg-email at all.
    program(3);
    f.send->BitBtn1->click();
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_TRUE(f.said(QStringLiteral("No mail program is set up on this computer")));
    f.messages.clear();
    f.send->Mail().SetMailProgram(dir.file(QStringLiteral("nothing-here")));
    f.send->BitBtn4->click();
    // Checked right after the click with no wait, so a missing program is reported before the
    // click returns.
    EXPECT_EQ(f.messages, QStringList{TQWDocFrm::MessageLine(QStringLiteral("No mail program is set up on this computer"))});
}

TEST(MailSend, ALongBodyGoesAsTheFileAndAnUnsavedDocumentAsksForASave)
{
    ScratchDir dir;
    const QString args = dir.file(QStringLiteral("args"));
    const QString standIn = dir.file(QStringLiteral("xdg-email"));
    // No exit line, so the script ends with printf's status, normally 0.
    ASSERT_TRUE(writeFile(standIn, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toUtf8() + "'\n"));
    QFile::setPermissions(standIn, QFile::permissions(standIn) | QFileDevice::ExeOwner);

    QString longText;
    // Sixty paragraphs make a body that is sent as the saved file with --attach instead of as a
    // mailto body.
    for (int i = 0; i < 60; ++i)
        longText += QStringLiteral("<P dir=ltr>A line of the long document, number %1</P>").arg(i);
    SendFrame f(longText);
    f.send->Mail().SetMailProgram(standIn);
    QSignalSpy ended(&f.send->Mail(), &MailSender::handOverEnded);
    f.send->BitBtn4->click();
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(QString::fromUtf8(readFile(args)).split(u'\n', Qt::SkipEmptyParts), (QStringList{QStringLiteral("--attach"), f.path}));

    // A new document has no file: nothing is handed over.
    QFile::remove(args);
    QSignalSpy loaded(f.life, &DocumentLifecycle::loadFinished);
    // Opening the blank template gives a document with no file behind it.
    f.life->OpenDocument(BlankTemplatePath(false), 'f', false);
    ASSERT_TRUE(loaded.wait(5000));
    f.messages.clear();
    f.send->BitBtn4->click();
    f.send->BitBtn1->click();
    // Lets any queued work run before counting, so a late hand-over would show in ended.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 1); // only the hand-over above
    EXPECT_EQ(f.messages, (QStringList{TQWDocFrm::MessageLine(QStringLiteral("Save file first")),
                                       TQWDocFrm::MessageLine(QStringLiteral("Save file first"))}));
    EXPECT_FALSE(QFileInfo::exists(args));
}
