// The language tools in the real program on a real X server (Xvfb), driven
// by xdotool: Tools, Transliterate and Latin typed into the box gives
// Thaana in the document; Translate sends a sentence to a stub service on
// 127.0.0.1 and inserts its answer; the Language and Settings pane switches
// to the program's Dhivehi phonetic layout, under which keys typed into the
// document are Thaana; Reset writes the settings' composer defaults.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/XSession.h"

#include "docframe/docdb/DocumentFileReader.h"
#include "services/SqliteDb.h"
#include "services/thaana/ThaanaText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>

#include <atomic>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// The translation service on a thread of its own (the test waits by
// sleeping): answers "[<to>] <text>".
class ServiceThread : public QThread {
public:
    std::atomic<quint16> port{0};
    QList<QByteArray> targets() const
    {
        QMutexLocker lock(&m_mutex);
        return m_targets;
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *s = server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { answer(s); });
        });
        port = server.serverPort();
        exec();
    }

private:
    void answer(QTcpSocket *s)
    {
        QByteArray request = s->property("request").toByteArray() + s->readAll();
        s->setProperty("request", request);
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
        {
            QMutexLocker lock(&m_mutex);
            m_targets << target;
        }
        const QUrlQuery q(QUrl::fromEncoded(target).query());
        const QString text = q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        const QString to = q.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded).section(u'|', 1);
        const QByteArray body = QStringLiteral(R"({"responseData": {"translatedText": "[%1] %2"}, "responseStatus": 200})")
                                    .arg(to, text)
                                    .toUtf8();
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    mutable QMutex m_mutex;
    QList<QByteArray> m_targets;
};

// The paragraph as text, no-break spaces as blanks.
QString paragraphText(const QString &doc)
{
    return composeParagraph(doc).replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).replace(QChar(0xA0), u' ');
}

QString thaana(const QString &latin)
{
    return PhoneticToThaana(LatinToPhonetic(latin + u' ').trimmed());
}

} // namespace

TEST(LanguageToolsInTheRealProgram, TransliterateTranslateThePhoneticLayoutAndReset)
{
    for (const char *tool : {"Xvfb", "xdotool", "setxkbmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ServiceThread service;
    service.start();
    ASSERT_TRUE(pollUntil(10000, [&] { return service.port != 0; }));
    struct StopService {
        ServiceThread &t;
        ~StopService()
        {
            t.quit();
            t.wait();
        }
    } stopService{service};

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    const QString data = home + QStringLiteral("/.local/share/Tarvol/Mirevo/");
    writeFile(data + QStringLiteral("wc.txt"), "WC off\r\n");
    // The service and the probe host in the user's settings.
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("qwdefault.set"), data + QStringLiteral("qwdefault.set")));
    QFile::setPermissions(data + QStringLiteral("qwdefault.set"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        SqliteDatabase db(data + QStringLiteral("qwdefault.set"), SqliteDatabase::ReadWrite);
        SqliteStatement set(db, QStringLiteral("insert or replace into settings (name, value) values (?, ?);"));
        set.bind(1, 122).bind(2, QStringLiteral("127.0.0.1:%1").arg(service.port.load())).exec();
        set.reset();
        set.bind(1, 124).bind(2, QStringLiteral("http://127.0.0.1:%1").arg(service.port.load())).exec();
    }
    const QString doc = home + QStringLiteral("/Words.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString openLog = scratch.file(QStringLiteral("opened.log"));

    XSession x(scratch.path() + QStringLiteral("/fb"));
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    // US English alone: the program offers its own Dhivehi layout.
    ASSERT_FALSE(x.run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}).isNull());
    const QString started = x.startMirevo(x.programEnvironment(home, openLog), home, {doc},
                                          [&] { return readFile(openLog).count('\n') == 1; });
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };
    ASSERT_TRUE(started.isEmpty()) << started.toStdString() << "\n" << programOutput();

    const QFont ui = QApplication::font();
    auto shot = [&](const QImage &img, const char *name) {
        const QString path = QDir::tempPath() + QStringLiteral("/language-tools-%1.png").arg(QString::fromLatin1(name));
        img.save(path);
        return path.toStdString();
    };
    auto click = [&](const QRect &r) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(r.center().x()), QString::number(r.center().y()),
                           QStringLiteral("click"), QStringLiteral("1")})
                    .isNull();
    };
    auto type = [&](const QString &text) {
        return !x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), text}).isNull();
    };
    const QImage start = x.settledScreenshot();
    const QRect toolbar(0, 30, 900, 80);
    const QRect save = findWord(start, toolbar, QStringLiteral("Save"), ui);
    const QRect tools = findWord(start, toolbar, QStringLiteral("Tools"), ui);
    ASSERT_FALSE(save.isNull() || tools.isNull()) << shot(start, "start");
    auto saved = [&](const QString &expected) {
        click(save);
        pollUntil(60000, [&] { return paragraphText(doc).contains(expected); });
        return paragraphText(doc);
    };

    // Tools, Transliterate, Divehi (converted by the program itself).
    ASSERT_TRUE(click(tools));
    const QImage bar = x.settledScreenshot();
    const QRect footer(0, 1000 - 140, 1400, 139);
    // The buttons keep their places whichever target list shows.
    const QRect transliterate = findWord(bar, footer, QStringLiteral("Transliterate"), ui);
    const QRect translate = findWord(bar, footer, QStringLiteral("Translate"), ui);
    ASSERT_FALSE(transliterate.isNull() || translate.isNull()) << shot(bar, "bar");
    const QRect box(10, transliterate.top(), 100, transliterate.height());
    ASSERT_TRUE(click(transliterate));
    const QImage on = x.settledScreenshot();
    const QRect first = findWord(on, footer, QStringLiteral("Amharic"), ui);
    ASSERT_FALSE(first.isNull()) << shot(on, "transliterate");
    ASSERT_TRUE(click(first));
    const QImage list = x.settledScreenshot();
    const QRect divehi = findWord(list, QRect(first.left() - 2, 300, 110, footer.top() - 300), QStringLiteral("Divehi"), ui);
    ASSERT_FALSE(divehi.isNull()) << shot(list, "targets");
    ASSERT_TRUE(click(divehi));
    x.settledScreenshot();
    ASSERT_TRUE(click(box));
    ASSERT_TRUE(type(QStringLiteral("dhivehi raajje ")));
    const QString words = thaana(QStringLiteral("dhivehi")) + u' ' + thaana(QStringLiteral("raajje")) + u' ';
    EXPECT_EQ(saved(words), words) << programOutput() << "\n" << shot(x.settledScreenshot(), "transliterated");
    EXPECT_TRUE(service.targets().isEmpty());

    // Transliterate off, Translate on: a sentence goes to the service when it ends.
    ASSERT_TRUE(click(transliterate));
    ASSERT_TRUE(click(translate));
    x.settledScreenshot();
    ASSERT_TRUE(click(box));
    ASSERT_TRUE(type(QStringLiteral("Good day.")));
    EXPECT_TRUE(saved(QStringLiteral("[af] Good day. ")).endsWith(QStringLiteral("[af] Good day. ")))
        << paragraphText(doc).toStdString() << "\n" << shot(x.settledScreenshot(), "translated");
    ASSERT_FALSE(service.targets().isEmpty());
    EXPECT_TRUE(service.targets().last().contains("q=Good%20day.&langpair=en%7Caf")) << service.targets().last().toStdString();

    // The pane's Dhivehi phonetic layout: keys typed into the document are Thaana.
    const QRect side(1600 * 7 / 10, 100, 1600 * 3 / 10 - 1, 300);
    const QRect pane = findWord(start, side, QStringLiteral("Language and Settings"), ui);
    ASSERT_FALSE(pane.isNull()) << shot(start, "start");
    ASSERT_TRUE(click(pane));
    const QImage opened = x.settledScreenshot();
    const QRect lists(side.left(), pane.bottom(), side.width(), 300);
    const QRect language = findWord(opened, lists, QStringLiteral("Divehi"), ui);
    ASSERT_FALSE(language.isNull()) << shot(opened, "pane");
    ASSERT_TRUE(click(language));
    const QImage layouts = x.settledScreenshot();
    const QRect phonetic = findWord(layouts, lists, QStringLiteral("Dhivehi (phonetic)"), ui);
    ASSERT_FALSE(phonetic.isNull()) << shot(layouts, "layouts");
    ASSERT_TRUE(click(phonetic));
    x.settledScreenshot();
    ASSERT_TRUE(click(QRect(600, 600, 1, 1)));
    ASSERT_FALSE(x.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")}).isNull());
    ASSERT_TRUE(type(QStringLiteral("raajje")));
    const QString keyed = PhoneticToThaana(QStringLiteral("raajje"));
    EXPECT_TRUE(saved(keyed).endsWith(keyed)) << paragraphText(doc).toStdString() << "\n"
                                              << shot(x.settledScreenshot(), "phonetic");

    // Reset: the settings' composer font goes into the document.
    const QImage before = x.settledScreenshot();
    const QRect reset = findWord(before, QRect(side.left(), pane.bottom(), side.width(), 600), QStringLiteral("Reset"), ui);
    ASSERT_FALSE(reset.isNull()) << shot(before, "reset");
    ASSERT_FALSE(ReadDocStreamText(doc, 1).contains(QStringLiteral("Noto Serif")));
    ASSERT_TRUE(click(reset));
    x.settledScreenshot();
    click(save);
    EXPECT_TRUE(pollUntil(60000, [&] { return ReadDocStreamText(doc, 1).contains(QStringLiteral("Noto Serif")); }))
        << shot(x.settledScreenshot(), "after-reset");
}
