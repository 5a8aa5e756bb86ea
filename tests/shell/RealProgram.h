#pragma once
// One run of the real program for an end-to-end test: an Xvfb of its own, a
// home with the program's folders in a scratch folder, start-up until the
// document is open and the window has the keyboard, then clicks, keys,
// English and Thaana typing, screenshots, saving and quitting.

#include "shell/InkMatch.h"
#include "shell/XSession.h"

#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "services/FoundationFixture.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <string>

namespace mirevo::test {

// A left-to-right document of the given compose paragraphs for a test to
// open (a null title keeps the blank document's); `adjust` changes anything
// else before it is written.
inline void writeTestDocument(const QString &path, const QString &title, const QString &paragraphs,
                              const std::function<void(DocumentWriteData &)> &adjust = {})
{
    DocumentWriteData data;
    data.content = BlankDocumentContent(false);
    data.content.editorHtml[0] =
        QStringLiteral("<HTML><HEAD></HEAD><BODY><DIV id=qwd_comtmplt dir=ltr>%1</DIV></BODY></HTML>").arg(paragraphs);
    if (!title.isNull())
        data.content.properties.docTitle = title;
    if (adjust)
        adjust(data);
    WriteDocumentDatabase(path, data);
}

class RealProgram {
public:
    // `name` prefixes the screenshots kept in the temporary folder.
    explicit RealProgram(const char *name)
        : home(scratch.path() + QStringLiteral("/home")),
          dataFolder(home + QStringLiteral("/.local/share/Tarvol/Mirevo/")),
          openLog(scratch.file(QStringLiteral("opened.log"))),
          x(scratch.path() + QStringLiteral("/fb")),
          m_name(QString::fromLatin1(name))
    {
        // No word-count reminder; first-visit tips already seen where asked.
        writeFile(dataFolder + QStringLiteral("wc.txt"), "WC off\r\n");
    }

    // The first of the outside programs the test needs that is missing
    // (Xvfb and xdotool always), or an empty string.
    static QString missingTool(std::initializer_list<const char *> more = {})
    {
        QStringList tools{QStringLiteral("Xvfb"), QStringLiteral("xdotool")};
        for (const char *t : more)
            tools << QString::fromLatin1(t);
        for (const QString &t : tools)
            if (QStandardPaths::findExecutable(t).isEmpty())
                return t;
        return {};
    }

    // The first-visit tip of a page ("layout", "file", ...) counts as seen.
    void tipSeen(const char *page) { writeFile(dataFolder + QString::fromLatin1(page) + QStringLiteral(".mrk"), ""); }

    // Starts the X server (with `keys` put on spare keys for typing) and
    // makes the program's environment. Empty when it did, else why not.
    QString startDisplay(const QString &keys = {})
    {
        QString why;
        if (!x.start(&why))
            return why;
        if (!keys.isEmpty() && !x.mapKeys(keys))
            return QStringLiteral("no spare keys for the typed letters");
        env = x.programEnvironment(home, openLog);
        return {};
    }

    // Starts the program with `args` and waits until it has opened `opened`
    // documents since the test began and its window has the keyboard.
    // Empty when it did, else what went wrong with the program's output.
    QString start(const QStringList &args, int opened = 1)
    {
        const QString started =
            x.startMirevo(env, home, args, [&] { return readFile(openLog).count('\n') == opened; });
        return started.isEmpty() ? started : started + u'\n' + output();
    }

    // startDisplay, then start: empty when both did, else why not.
    QString launch(const QStringList &args, const QString &keys = {})
    {
        const QString display = startDisplay(keys);
        return display.isEmpty() ? start(args) : display;
    }

    // The page tab with this caption on the screen (null when not there).
    QRect tab(const QImage &screen, const QString &caption) const
    {
        return findWord(screen, QRect(0, 0, 400, 30), caption, uiFont);
    }

    // Clicks the page tab with this caption; the settled screen after it,
    // kept as <name>-<step>. A null image when the tab is not on the
    // screen, with `why` naming the kept failure shot.
    QImage openTab(const QString &caption, const char *step, std::string *why)
    {
        const QImage before = shot("start");
        const QRect t = tab(before, caption);
        if (t.isNull() || !click(t.center())) {
            *why = "no " + caption.toStdString() + " tab: " + failure(before, "start");
            return {};
        }
        return shot(step);
    }

    // What the program wrote to its error output so far.
    QString output() { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()); }

    // A left click, with modifier keys ("ctrl", "shift") held down.
    bool click(const QPoint &p, const QStringList &modifiers = {})
    {
        QStringList args{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
        for (const QString &m : modifiers)
            args << QStringLiteral("keydown") << m;
        args << QStringLiteral("click") << QStringLiteral("1");
        for (const QString &m : modifiers)
            args << QStringLiteral("keyup") << m;
        return !x.xdotool(args).isNull();
    }
    bool move(const QPoint &p)
    {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}).isNull();
    }
    bool doubleClick(const QPoint &p)
    {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                           QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}).isNull();
    }
    bool keys(const QStringList &ks, int delayMs = 80)
    {
        return !x.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs)} + ks)
                    .isNull();
    }
    // English or Thaana (Thaana letters mapped by startDisplay), a key every
    // delayMs (typeDelayMs when not given).
    bool type(const QString &text, int delayMs = -1)
    {
        return !x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                           QString::number(delayMs < 0 ? typeDelayMs : delayMs), text}).isNull();
    }

    // The settled screen, kept as <temp>/<name>-<step>.png.
    QImage shot(const char *step)
    {
        const QImage img = x.settledScreenshot();
        img.save(shotPath(step));
        return img;
    }
    // Keeps a screenshot that shows a failure; its path for the message.
    std::string failure(const QImage &img, const char *step)
    {
        const QString path = shotPath((QByteArray("failed-") + step).constData());
        img.save(path);
        return path.toStdString();
    }

    // Ctrl+S, then waits until `saved` says the file holds what it should.
    bool save(const std::function<bool()> &saved, int ms = 60000)
    {
        return keys({QStringLiteral("ctrl+s")}) && pollUntil(ms, saved);
    }
    // Ends the program (as the session's end would).
    void quit() { stop(x.mirevo); }

    ScratchDir scratch;
    const QString home;       // the program's HOME
    const QString dataFolder; // its UserDataFolder, ending in "/"
    const QString openLog;    // one line per document it opened
    XSession x;
    QProcessEnvironment env;  // made by startDisplay; add to it before start
    int typeDelayMs = 120;
    const QFont uiFont = QApplication::font();

private:
    QString shotPath(const char *step) const
    {
        return QDir::tempPath() + QStringLiteral("/%1-%2.png").arg(m_name, QString::fromLatin1(step));
    }

    QString m_name;
};

} // namespace mirevo::test
