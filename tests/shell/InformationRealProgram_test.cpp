// The Information pane in the real program on a real X server (Xvfb),
// driven by xdotool, with a stub of the text-analysis service and of the
// online dictionary on 127.0.0.1: the word list fills and a click
// highlights the word; Analyze shows the report above the editor and
// releasing it takes it away; Lookup shows the dictionary's page.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/XSession.h"

#include "services/SqliteDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// The services on a thread of their own (the test waits by sleeping).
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
        const int end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : request.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (request.size() < end + 4 + length)
            return;
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        {
            QMutexLocker lock(&m_mutex);
            m_targets << first.value(0) + ' ' + first.value(1);
        }
        QByteArray body, type = "text/html";
        if (first.value(0) == "POST") {
            type = "text/xml";
            body = "<AmplifyResponse><Topics><TopTopics><TopicResult><Topic>Tea 0.9</Topic>"
                   "<Polarity><Mean>Positive 0.4</Mean></Polarity></TopicResult></TopTopics></Topics>"
                   "</AmplifyResponse>";
        } else {
            body = "<html><body style=\"margin:0;background:#00ff00\"><p>Lexicon</p></body></html>";
        }
        s->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    mutable QMutex m_mutex;
    QList<QByteArray> m_targets;
};

} // namespace

TEST(InformationPaneInTheRealProgram, WordListReportAndDictionary)
{
    for (const char *tool : {"Xvfb", "xdotool", "php8.2"})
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
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(service.port.load());

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    const QString data = home + QStringLiteral("/.local/share/Tarvol/Mirevo/");
    writeFile(data + QStringLiteral("wc.txt"), "WC off\r\n");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("qwdefault.set"), data + QStringLiteral("qwdefault.set")));
    QFile::setPermissions(data + QStringLiteral("qwdefault.set"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        SqliteDatabase db(data + QStringLiteral("qwdefault.set"), SqliteDatabase::ReadWrite);
        SqliteStatement set(db, QStringLiteral("insert or replace into settings (name, value) values (?, ?);"));
        const QList<QPair<int, QString>> rows = {{122, QStringLiteral("127.0.0.1:%1").arg(service.port.load())},
                                                 {125, base},
                                                 {127, base + QStringLiteral("/dictionary")}};
        for (const auto &row : rows) {
            set.bind(1, row.first).bind(2, row.second).exec();
            set.reset();
        }
    }
    const QString doc = home + QStringLiteral("/Words.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString openLog = scratch.file(QStringLiteral("opened.log"));

    XSession x(scratch.path() + QStringLiteral("/fb"));
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    QProcessEnvironment env = x.programEnvironment(home, openLog);
    // The web view's renderer can't sandbox itself where tests run as root.
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    const QString started = x.startMirevo(env, home, {doc}, [&] { return readFile(openLog).count('\n') == 1; });
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };
    ASSERT_TRUE(started.isEmpty()) << started.toStdString() << "\n" << programOutput();

    const QFont ui = QApplication::font();
    QFont report(QStringLiteral("DejaVu Sans"));
    report.setBold(true);
    auto shot = [&](const QImage &img, const char *name) {
        const QString path = QDir::tempPath() + QStringLiteral("/information-%1.png").arg(QString::fromLatin1(name));
        img.save(path);
        return path.toStdString();
    };
    auto click = [&](const QRect &r) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(r.center().x()), QString::number(r.center().y()),
                           QStringLiteral("click"), QStringLiteral("1")})
                    .isNull();
    };
    const QRect side(1600 * 7 / 10, 100, 1600 * 3 / 10 - 1, 800);
    const QRect editor(0, 60, 1340, 880);

    // Some words, all selected; the pane opened.
    ASSERT_TRUE(click(QRect(500, 500, 1, 1)));
    ASSERT_FALSE(x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"),
                            QStringLiteral("tea tea milk tea milk water tea bread milk rice salt sugar")})
                     .isNull());
    const QImage start = x.settledScreenshot();
    const QRect information = findWord(start, side, QStringLiteral("Information"), ui);
    ASSERT_FALSE(information.isNull()) << shot(start, "start");
    ASSERT_TRUE(click(information));

    // The word list fills once typing pauses; a click highlights the word.
    QRect tea;
    QImage listed;
    ASSERT_TRUE(pollUntil(30000, [&] {
        listed = x.settledScreenshot();
        tea = findWord(listed, QRect(side.left(), information.bottom(), side.width(), 500), QStringLiteral("tea"), ui);
        return !tea.isNull();
    })) << shot(listed, "list");
    EXPECT_EQ(pixelsOf(listed, editor, qRgb(255, 255, 0), 59), 0);
    ASSERT_TRUE(click(tea));
    const QImage lit = x.settledScreenshot();
    EXPECT_GT(pixelsOf(lit, editor, qRgb(255, 255, 0), 59), 200) << shot(lit, "highlighted");

    // Analyze the selection: the report stands above the editor.
    ASSERT_TRUE(click(QRect(500, 500, 1, 1)));
    ASSERT_FALSE(x.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}).isNull());
    const QRect analyze = findWord(lit, side, QStringLiteral("Analyze"), ui);
    const QRect lookup = findWord(lit, side, QStringLiteral("Lookup"), ui);
    ASSERT_FALSE(analyze.isNull() || lookup.isNull()) << shot(lit, "buttons");
    ASSERT_TRUE(click(analyze));
    QImage shown;
    QRect topics;
    ASSERT_TRUE(pollUntil(30000, [&] {
        shown = x.settledScreenshot();
        topics = findWord(shown, editor, QStringLiteral("Topics"), report);
        return !topics.isNull();
    })) << shot(shown, "report") << "\n" << programOutput();
    shot(shown, "report");
    EXPECT_EQ(service.targets().count("POST /AmplifyWeb_v20/AmplifyThis"), 1);
    const QRect tea2 = findWord(shown, QRect(editor.left(), topics.bottom(), editor.width(), 200), QStringLiteral("Tea"),
                                QFont(QStringLiteral("DejaVu Sans")));
    EXPECT_FALSE(tea2.isNull()) << shot(shown, "report");

    // Released: the report goes.
    ASSERT_TRUE(click(analyze));
    const QImage released = x.settledScreenshot();
    const QRect topicsRow(editor.left(), topics.top() - 4, editor.width(), topics.height() + 8);
    EXPECT_TRUE(findWord(released, topicsRow, QStringLiteral("Topics"), report).isNull()) << shot(released, "released");

    // Lookup: the dictionary's page above the editor, gone when released.
    ASSERT_TRUE(click(lookup));
    QImage page;
    ASSERT_TRUE(pollUntil(30000, [&] {
        page = x.settledScreenshot();
        return pixelsOf(page, editor, qRgb(0, 255, 0), 59) > 10000;
    })) << shot(page, "lookup") << "\n" << programOutput();
    shot(page, "lookup");
    EXPECT_TRUE(service.targets().contains("GET /dictionary"));
    ASSERT_TRUE(click(lookup));
    const QImage closed = x.settledScreenshot();
    EXPECT_EQ(pixelsOf(closed, editor, qRgb(0, 255, 0), 59), 0) << shot(closed, "lookup-released");
}
