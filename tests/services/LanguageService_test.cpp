// The translation and transliteration client against a stub service on
// 127.0.0.1: the request it sends, the answers it reads and the requests
// it drops.
#include "services/LanguageService.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <functional>

namespace mirevo {
namespace {

// Answers each GET with (status, body, delay) from the handler; status 0
// leaves the request unanswered. Keeps the request targets as sent.
class Stub : public QObject {
public:
    // A status of 0 means the request is never answered. A delayMs above 0 defers the write with a
    // timer, so a later request can be answered first.
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
    };
    // Listens on loopback at a port the system picks; base() reads that port back.
    explicit Stub(std::function<Reply(const QByteArray &)> handler) : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost);
        // Each new connection gets its own readyRead handler. The loop drains every pending
        // connection, because one newConnection signal can stand for several.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Request targets in arrival order. The tests count them to know that a request has reached
    // the stub.
    QList<QByteArray> targets;
    // Counts the answers actually written. A delayed answer counts only once its timer fires.
    int written = 0;

private:
    void read(QTcpSocket *s)
    {
        // Bytes are buffered per socket because a request can arrive across several readyRead
        // calls. Only the end of the headers is awaited, since a GET has no body.
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The target is the second space-separated token of the request line. For example, "GET
        // /a?q=x HTTP/1.1" gives "/a?q=x", still percent-encoded as the client sent it.
        const QByteArray target = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
        m_buffers.remove(s);
        targets << target;
        const Reply r = m_handler(target);
        // No answer is written and the socket stays open, so the client must give up by itself.
        if (r.status == 0)
            return;
        // The reply and the socket are captured by value for the deferred case. Connection: close
        // plus disconnectFromHost ends each exchange, so no connection is reused.
        auto answer = [this, s, r] {
            s->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
                     + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body);
            s->disconnectFromHost();
            ++written;
        };
        if (r.delayMs > 0)
            QTimer::singleShot(r.delayMs, this, answer);
        else
            answer();
    }
    std::function<Reply(const QByteArray &)> m_handler;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

QByteArray translated(const QString &text)
{
    // The text is inserted raw with arg, so it must not contain quotes or backslashes that would
    // break the JSON.
    return QStringLiteral(R"({"responseData": {"translatedText": "%1"}, "responseDetails": null, "responseStatus": 200})")
        .arg(text)
        .toUtf8();
}

TEST(LanguageService, QueryEncodesTheTextAndPairAsTheServiceReadsThem)
{
    LanguageService service;
    service.setBaseAddress(QStringLiteral("http://127.0.0.1:9/"));
    // Each row gives the kind, the text, the language pair and the exact request target expected,
    // with v, q and langpair in that order.
    const struct {
        LanguageService::Kind kind;
        QString text, from, to;
        QByteArray query;
    } cases[] = {
        {LanguageService::Translate, QStringLiteral("Hello world."), QStringLiteral("en"), QStringLiteral("fr"),
         "/ajax/services/language/translate?v=1.0&q=Hello%20world.&langpair=en%7Cfr"},
        // & and + would cut or change the text; = ? / : @ * - _ . stay.
        {LanguageService::Translate, QStringLiteral("a&b+c=d?e/f:g@h*i-j_k"), QStringLiteral("en"), QStringLiteral("dv"),
         "/ajax/services/language/translate?v=1.0&q=a%26b%2Bc=d?e/f:g@h*i-j_k&langpair=en%7Cdv"},
        {LanguageService::Transliterate, QString::fromUtf8("ދިވެހި 1"), QStringLiteral("en"), QStringLiteral("hi"),
         "/ajax/services/language/transliterate?v=1.0&q=%DE%8B%DE%A8%DE%88%DE%AC%DE%80%DE%A8%201&langpair=en%7Chi"},
        {LanguageService::Translate, QStringLiteral("\"quoted\" #x%"), QStringLiteral("en"), QStringLiteral("de"),
         "/ajax/services/language/translate?v=1.0&q=%22quoted%22%20%23x%25&langpair=en%7Cde"},
    };
    for (const auto &c : cases) {
        // A fresh stub for each case means targets holds only this case's request.
        Stub stub([](const QByteArray &target) {
            if (target.contains("/transliterate"))
                return Stub::Reply{200, R"({"responseData": {"transliterations": [{"transliteratedWords": ["ok"]}]}, "responseStatus": 200})"};
            return Stub::Reply{200, translated(QStringLiteral("ok"))};
        });
        // The stub's base has no trailing slash. This test adds one, while the timeout test passes
        // it without, so both forms are exercised.
        service.setBaseAddress(stub.base() + u'/');
        QSignalSpy answered(&service, &LanguageService::answered);
        service.request(c.kind, c.text, c.from, c.to);
        // answered fires only after the stub has replied, so by then the target has been recorded.
        ASSERT_TRUE(answered.wait(10000)) << c.text.toStdString();
        ASSERT_EQ(stub.targets.size(), 1);
        // Comparing as std::string makes a mismatch print both byte strings.
        EXPECT_EQ(stub.targets.first().toStdString(), c.query.toStdString());
        // Whatever the encoding, the service reads back exactly the text.
        const QUrlQuery q(QUrl::fromEncoded(stub.targets.first()).query());
        // Decoding the recorded target checks the round trip separately from the exact encoding
        // above.
        EXPECT_EQ(q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), c.text);
        EXPECT_EQ(q.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded), c.from + u'|' + c.to);
    }
}

TEST(LanguageService, RepliesAreReadAsJson)
{
    using K = LanguageService::Kind;
    const struct {
        K kind;
        QByteArray body;
        bool ok;
        QString text;
    } cases[] = {
        {K::Translate, translated(QStringLiteral("Bonjour")), true, QStringLiteral("Bonjour")},
        // Escapes and the quote/brace that would end a plain-text search.
        {K::Translate, R"({"responseStatus": "200", "responseData": {"translatedText": "a \"}, \"b\" \u0780"}})", true,
         QStringLiteral("a \"}, \"b\" ") + QChar(0x0780)},
        {K::Translate, translated(QStringLiteral("l&#39;eau &amp; &lt;b&gt;")), true, QStringLiteral("l'eau & <b>")},
        {K::Transliterate,
         R"({"responseData": {"transliterations": [{"transliteratedWords": ["first", "second"]}]}, "responseStatus": 200})",
         true, QStringLiteral("first")},
        {K::Transliterate, R"({"responseData": {"transliterations": []}, "responseStatus": 200})", false, {}},
        {K::Translate, R"({"responseData": null, "responseDetails": "invalid pair", "responseStatus": 400})", false, {}},
        {K::Translate, "<html>busy</html>", false, {}},
        {K::Translate, "", false, {}},
    };
    for (const auto &c : cases) {
        // ParseReply is static, so replies are checked without any network.
        const LanguageService::Answer a = LanguageService::ParseReply(c.kind, c.body);
        EXPECT_EQ(a.ok, c.ok) << c.body.toStdString();
        EXPECT_EQ(a.text, c.text) << c.body.toStdString();
        // The error is empty exactly when the reply is ok, so every failure carries a message.
        EXPECT_EQ(a.error.isEmpty(), c.ok) << c.body.toStdString();
    }
    // The error repeats responseDetails after a fixed prefix.
    EXPECT_EQ(LanguageService::ParseReply(K::Translate, R"({"responseDetails": "invalid pair", "responseStatus": 400})").error,
              QStringLiteral("The translation service reported an error: invalid pair"));
}

TEST(LanguageService, OnlyHttpsOrLoopbackHttpAddressesAreUsed)
{
    // A blank or all-space address is reported as not set up. https works for any host, and http
    // only for loopback names. Other schemes get the https message, and an unparseable address
    // gets the not-valid message.
    const struct {
        QString address;
        QString problem; // empty: usable
    } cases[] = {
        {QString(), LanguageService::NotSetUpText()},
        {QStringLiteral("   "), LanguageService::NotSetUpText()},
        {QStringLiteral("https://translate.example.org"), {}},
        {QStringLiteral("http://127.0.0.1:8080/base"), {}},
        {QStringLiteral("http://localhost"), {}},
        {QStringLiteral("http://[::1]:81"), {}},
        {QStringLiteral("http://translate.example.org"),
         QStringLiteral("The translation service address must begin with https://: http://translate.example.org")},
        {QStringLiteral("ftp://127.0.0.1"), QStringLiteral("The translation service address must begin with https://: ftp://127.0.0.1")},
        {QStringLiteral("not an address"), QStringLiteral("The translation service address is not valid: not an address")},
    };
    for (const auto &c : cases) {
        // A fresh service for each case keeps an earlier address from affecting the next.
        LanguageService service;
        service.setBaseAddress(c.address);
        EXPECT_EQ(service.addressProblem(), c.problem) << c.address.toStdString();
    }
    // A request that can't go out fails from the event loop, with the reason.
    LanguageService service;
    service.setBaseAddress(QStringLiteral("http://translate.example.org"));
    QSignalSpy failed(&service, &LanguageService::failed);
    // translate returns a request number, which failed carries as its first argument.
    const quint64 n = service.translate(QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("fr"));
    // No signal yet: the failure is reported later from the event loop, so the caller holds the
    // returned number before it arrives.
    EXPECT_EQ(failed.count(), 0);
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(failed.first().at(0).toULongLong(), n);
    EXPECT_TRUE(failed.first().at(1).toString().contains(QStringLiteral("https")));
}

TEST(LanguageService, FailuresAndTimeOutsSayNoAnswerAndANewerRequestSupersedesTheOlder)
{
    // One stub serves the whole test and chooses its reply by the q parameter.
    Stub stub([](const QByteArray &target) -> Stub::Reply {
        if (target.contains("q=slow"))
            return {200, translated(QStringLiteral("late")), 300};
        if (target.contains("q=silent"))
            return {0, {}};
        if (target.contains("q=broken"))
            return {500, translated(QStringLiteral("server error page"))};
        return {200, translated(QStringLiteral("fresh"))};
    });
    LanguageService service;
    service.setBaseAddress(stub.base());
    QSignalSpy answered(&service, &LanguageService::answered);
    QSignalSpy failed(&service, &LanguageService::failed);

    // A 500 status fails with the generic message even though the body is well-formed JSON.
    service.translate(QStringLiteral("broken"), QStringLiteral("en"), QStringLiteral("fr"));
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(failed.takeFirst().at(1).toString(), QStringLiteral("No answer from the translation service"));
    EXPECT_EQ(answered.count(), 0);

    // A 300 ms limit makes the silent request time out quickly. busy() being false afterwards
    // shows that the timeout clears the pending request.
    service.setTimeLimit(300);
    service.translate(QStringLiteral("silent"), QStringLiteral("en"), QStringLiteral("fr"));
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(failed.takeFirst().at(1).toString(), QStringLiteral("No answer from the translation service"));
    EXPECT_FALSE(service.busy());

    // The default limit is restored before the delayed reply.
    service.setTimeLimit(LanguageService::DefaultTimeLimitMs);
    service.translate(QStringLiteral("slow"), QStringLiteral("en"), QStringLiteral("fr"));
    // Waiting for the third target puts the slow request at the stub before the quick one is sent,
    // so both are outstanding at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stub.targets.size() == 3; }, 10000));
    const quint64 newer = service.translate(QStringLiteral("quick"), QStringLiteral("en"), QStringLiteral("fr"));
    ASSERT_TRUE(answered.wait(10000));
    // The slow answer is written after the quick one and never arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stub.written == 3; }, 10000));
    QCoreApplication::processEvents();
    // Only the newer request's answer is emitted. The superseded slow answer is dropped without a
    // failed signal.
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(answered.first().at(0).toULongLong(), newer);
    EXPECT_EQ(answered.first().at(1).toString(), QStringLiteral("fresh"));
    EXPECT_EQ(failed.count(), 0);

    // Cancel drops the answer of the request on its way.
    service.translate(QStringLiteral("slow"), QStringLiteral("en"), QStringLiteral("fr"));
    // The fifth target follows broken, silent, slow, quick, and now slow again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stub.targets.size() == 5; }, 10000));
    service.cancel();
    // Four writes means the cancelled slow reply has been sent. After processEvents, neither
    // signal has fired for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stub.written == 4; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(answered.count(), 1);
    EXPECT_EQ(failed.count(), 0);
}

} // namespace
} // namespace mirevo
