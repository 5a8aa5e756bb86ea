/*
 * Tests the update checker in two layers. The first covers the pure helpers for the version query
 * address, the accepted server bases and the answer word. The second runs whole checks of Ttmwuf
 * against a StubHttpServer. runChecker gives the checker an Environment whose clock, error display
 * and package opener are lambdas that record into a CheckResult, then calls CheckForUpdates and
 * runs the event loop until finished fires. An "eqok" answer must end in a no-updates message. An
 * "upok" answer leads to fetching the package and its signature, and openPackage may be called
 * only after that signature verifies against the given Ed25519 public key.
 */
#include "StubHttpServer.h"
#include "common/TestSupport.h"
#include "updater/Ttmwuf.h"
#include "updater/UpdateCheck.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nettle/eddsa.h>

#include <gtest/gtest.h>

using namespace mirevo::updater;
using mirevo::test::StubHttpServer;

namespace {

// A test key pair (its public half is given to the checker under test).
struct TestSigner {
    // The private key is a fixed pattern computed in the constructor, so signatures are the same
    // on every run. nettle derives the public half from it.
    uint8_t priv[ED25519_KEY_SIZE];
    uint8_t pub[ED25519_KEY_SIZE];
    TestSigner()
    {
        for (int i = 0; i < ED25519_KEY_SIZE; ++i)
            priv[i] = uint8_t(i * 7 + 3);
        ed25519_sha512_public_key(pub, priv);
    }
    QByteArray publicKey() const { return QByteArray(reinterpret_cast<const char *>(pub), ED25519_KEY_SIZE); }
    QByteArray sign(const QByteArray &data) const
    {
        uint8_t sig[ED25519_SIGNATURE_SIZE];
        // nettle's Ed25519 signing takes the public key alongside the private one.
        ed25519_sha512_sign(pub, priv, size_t(data.size()), reinterpret_cast<const uint8_t *>(data.constData()), sig);
        return QByteArray(reinterpret_cast<const char *>(sig), ED25519_SIGNATURE_SIZE);
    }
};

// The script placed before the procdone div checks that AnswerWord takes the word from the element
// and not from script content.
QByteArray answerPage(const char *word)
{
    return QByteArray("<html><body><script>document.title='x'</script><div id=procdone>") + word
        + "</div></body></html>";
}

// These two paths are fetched only after an "upok" answer: the package and its detached signature.
const QString Pkg = QStringLiteral("/ve/binimages/tmcu.deb");
const QString Sig = QStringLiteral("/ve/binimages/tmcu.deb.sig");

struct CheckResult {
    QStringList messages; // "caption|text"
    QStringList opened;   // package paths handed to the installer
    QByteArray openedBytes;
    bool finished = false;
};

// Runs one check against the stub server and waits for its end.
CheckResult runChecker(StubHttpServer &server, const QByteArray &key, int timeoutMs = 5000)
{
    QTemporaryDir program;
    QFile main(program.filePath(QStringLiteral("mirevo")));
    main.open(QIODevice::WriteOnly);
    main.close();

    CheckResult run;
    Ttmwuf::Environment env;
    env.base = server.base();
    env.mainProgram = main.fileName();
    env.version = QStringLiteral("4.1.11.29");
    env.publicKey = key;
    env.queryTimeoutMs = timeoutMs;
    env.keepPackage = false;
    // A fixed clock makes the query's day, month, year and hour predictable.
    env.now = [] { return QDateTime(QDate(2011, 3, 5), QTime(9, 40)); };
    env.showError = [&](const QString &caption, const QString &text) { run.messages << caption + u'|' + text; };
    // The file is read during the call, so the test keeps the exact bytes handed over whatever
    // happens to the file afterwards.
    env.openPackage = [&](const QString &path) {
        run.opened << path;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            run.openedBytes = f.readAll();
        return true;
    };
    Ttmwuf form(env);
    QObject::connect(&form, &Ttmwuf::finished, [&] { run.finished = true; });
    form.CheckForUpdates();
    // The 20 s wait is longer than the default 5 s query timeout, so a timed-out check still
    // finishes inside it. A check that never finishes fails here instead of hanging the suite.
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.finished; }, 20000));
    return run;
}

// Every failure in the download-and-verify stage is expected to produce exactly this one message.
const QString DownloadFailed = QStringLiteral(
    "Tarvol Mirevo 2011 Web Update|Updates are available but there was an error downloading them. Please check "
    "your internet connection");

} // namespace

TEST(UpdateChecker, VersionQueryCarriesTheDateHourAndBothVersions)
{
    const QUrl url = VersionQueryUrl(QUrl(QStringLiteral("https://update.example.org")),
                                     QDateTime(QDate(2011, 3, 5), QTime(9, 40)), QStringLiteral("4.1.11.29"));
    EXPECT_EQ(url.toString(), QStringLiteral("https://update.example.org/ve/vercheck.php"
                                             "?day=5&month=3&year=2011&hour=9&mv=411129&ver=4.1.11.29"));
}

// Plain http is accepted only for loopback hosts, whether given as a number or as localhost. Other
// schemes and text that is not an address are refused.
TEST(UpdateChecker, OnlyHttpsOrLoopbackServersAreAsked)
{
    const struct {
        const char *base;
        bool ok;
    } rows[] = {
        {"https://update.tarvol.com", true}, {"http://127.0.0.1:8080", true}, {"http://localhost", true},
        {"http://update.tarvol.com", false}, {"ftp://127.0.0.1", false},     {"file:///tmp", false},
        {"not a url", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(IsAcceptableBase(QUrl(QString::fromLatin1(r.base))), r.ok) << r.base;
}

// AnswerWord trims the element's text (" eqok " gives "eqok") and returns an empty string when no
// procdone element exists.
TEST(UpdateChecker, AnswerWordComesFromTheProcdoneElementWithoutScripts)
{
    EXPECT_EQ(AnswerWord(answerPage("upok")), QStringLiteral("upok"));
    EXPECT_EQ(AnswerWord("<p>eqok</p>"), QString());
    EXPECT_EQ(AnswerWord("<span id=procdone> eqok </span>"), QStringLiteral("eqok"));
}

// A current version costs exactly one request; no package or signature is fetched.
TEST(UpdateChecker, CurrentVersionSaysSoAndAsksWithTheExactQuery)
{
    StubHttpServer server;
    server.set(QStringLiteral("/ve/vercheck.php"), {200, answerPage("eqok")});
    const CheckResult run = runChecker(server, TestSigner().publicKey());
    EXPECT_EQ(run.messages, QStringList{QStringLiteral("Tarvol Mirevo 2011 Web Check|No updates are available")});
    EXPECT_TRUE(run.opened.isEmpty());
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0], "GET /ve/vercheck.php?day=5&month=3&year=2011&hour=9&mv=411129&ver=4.1.11.29");
}

// On success nothing is shown, and the package is opened from a per-check temporary folder, not
// from a fixed path in the temp directory.
TEST(UpdateChecker, SignedPackageIsHandedToTheInstallerOnce)
{
    const TestSigner signer;
    const QByteArray package = "!<arch>\nstub package bytes";
    StubHttpServer server;
    server.set(QStringLiteral("/ve/vercheck.php"), {200, answerPage("upok")});
    server.set(Pkg, {200, package});
    server.set(Sig, {200, signer.sign(package)});
    const CheckResult run = runChecker(server, signer.publicKey());
    EXPECT_TRUE(run.messages.isEmpty()) << qPrintable(run.messages.join(u'\n'));
    ASSERT_EQ(run.opened.size(), 1);
    EXPECT_EQ(run.openedBytes, package);
    EXPECT_TRUE(run.opened[0].endsWith(QStringLiteral("/tmcu.deb")));
    EXPECT_TRUE(QFileInfo(run.opened[0]).absolutePath().contains(QStringLiteral("mirevo-update-")));
}

// Each case breaks one step of the download: a signature over other bytes, a signature too short
// to be one, a 404 for either file, or a Content-Length one byte longer than the body. Every case
// must end with the download-failed message and with nothing opened.
TEST(UpdateChecker, NothingRunsUnlessTheWholeSignedPackageArrives)
{
    const TestSigner signer;
    const QByteArray package = "!<arch>\nstub package bytes";
    // A package planted where an older checker would have looked never runs.
    QFile planted(QDir::tempPath() + QStringLiteral("/tmcu.deb"));
    // The stray file under the package's name in the shared temp folder must never be opened in
    // place of the download.
    planted.open(QIODevice::WriteOnly);
    planted.write("planted");
    planted.close();

    struct Case {
        const char *name;
        StubHttpServer::Answer pkg, sig;
    };
    // A valid signature over different bytes, so only the comparison with the package can reject
    // it.
    const QByteArray otherSig = signer.sign("other bytes");
    const Case cases[] = {
        {"bad signature", {200, package}, {200, otherSig}},
        {"short signature", {200, package}, {200, "abc"}},
        {"package missing", {404, "gone"}, {200, signer.sign(package)}},
        {"signature missing", {200, package}, {404, "gone"}},
        {"length differs", {200, package, false, true}, {200, signer.sign(package)}},
    };
    for (const Case &c : cases) {
        StubHttpServer server;
        server.set(QStringLiteral("/ve/vercheck.php"), {200, answerPage("upok")});
        server.set(Pkg, c.pkg);
        server.set(Sig, c.sig);
        const CheckResult run = runChecker(server, signer.publicKey());
        EXPECT_TRUE(run.opened.isEmpty()) << c.name;
        EXPECT_EQ(run.messages, QStringList{DownloadFailed}) << c.name;
    }
    // The real key doesn't accept the test signer's package either.
    StubHttpServer server;
    server.set(QStringLiteral("/ve/vercheck.php"), {200, answerPage("upok")});
    server.set(Pkg, {200, package});
    server.set(Sig, {200, signer.sign(package)});
    // BuiltInUpdateKey is a different key, so the test signer's valid signature fails
    // verification.
    const CheckResult run = runChecker(server, BuiltInUpdateKey());
    EXPECT_TRUE(run.opened.isEmpty());
    QFile::remove(planted.fileName());
}

TEST(UpdateChecker, SilentOrOddServersEndTheChecker)
{
    {
        StubHttpServer server;
        server.set(QStringLiteral("/ve/vercheck.php"), {200, QByteArray(), true});
        // A 300 ms timeout against a silent server gives the could-not-reach message quickly.
        const CheckResult run = runChecker(server, TestSigner().publicKey(), 300);
        EXPECT_EQ(run.messages,
                  QStringList{QStringLiteral("Tarvol Mirevo 2011 Web Check|Could not reach the update server")});
    }
    {
        StubHttpServer server;
        server.set(QStringLiteral("/ve/vercheck.php"), {200, answerPage("maybe")});
        // An answer word that is neither "eqok" nor "upok" ends the check with no message and no
        // download.
        const CheckResult run = runChecker(server, TestSigner().publicKey());
        EXPECT_TRUE(run.messages.isEmpty());
        EXPECT_TRUE(run.opened.isEmpty());
    }
}

// Cancelling while the query is pending must emit finished once, right away. The aborted reply's
// later completion must then show no error, and the status label must end as "Closing".
TEST(UpdateChecker, CancelEndsWithoutMessageOrPackage)
{
    StubHttpServer server;
    server.set(QStringLiteral("/ve/vercheck.php"), {200, QByteArray(), true});
    QTemporaryDir program;
    QFile main(program.filePath(QStringLiteral("mirevo")));
    main.open(QIODevice::WriteOnly);
    main.close();
    Ttmwuf::Environment env;
    env.base = server.base();
    env.mainProgram = main.fileName();
    env.version = QStringLiteral("4.1.11.29");
    QStringList messages;
    env.showError = [&](const QString &, const QString &text) { messages << text; };
    env.openPackage = [](const QString &) { return true; };
    Ttmwuf form(env);
    QSignalSpy done(&form, &Ttmwuf::finished);
    form.CheckForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests.isEmpty(); }, 5000));
    // A QPointer is used because the reply can be deleted once it finishes, and the wait below
    // treats a null pointer as ended.
    const QPointer<QNetworkReply> reply = form.findChild<QNetworkReply *>();
    ASSERT_TRUE(reply);
    form.CancelBtnClick();
    EXPECT_EQ(done.count(), 1);
    // the cancelled request has ended, and what its end posted is delivered
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reply || reply->isFinished(); }, 5000));
    // Delivers the events queued by the reply's end, so a late error message would be caught by
    // the check that follows.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(form.statuslbl->text(), QStringLiteral("Closing"));
}

// With no main program, finished is emitted before CheckForUpdates returns; nothing is shown and
// no request reaches the server.
TEST(UpdateChecker, MissingMainProgramEndsQuietly)
{
    StubHttpServer server;
    Ttmwuf::Environment env;
    env.base = server.base();
    env.mainProgram = QStringLiteral("/nonexistent/mirevo");
    QStringList messages;
    env.showError = [&](const QString &, const QString &text) { messages << text; };
    Ttmwuf form(env);
    QSignalSpy done(&form, &Ttmwuf::finished);
    form.CheckForUpdates();
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(server.requests.isEmpty());
}
