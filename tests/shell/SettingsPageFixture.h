#pragma once
#include "common/TestSupport.h"
#include "services/SqliteDb.h"
#include "services/settings/OndrelSettings.h"
#include "services/settings/SettingsDatabase.h"
#include "shell/SettingsPageBackends.h"
#include "shell/qwhost_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace mirevo::test {

// Types text of any script, one key event per character, as a keyboard would.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Makes a file read-only even for root (the immutable flag), or says it
// can't; restoreWritable undoes it.
inline bool makeReadOnly(const QString &path)
{
    if (::geteuid() != 0)
        return QFile::setPermissions(path, QFileDevice::ReadOwner);
    return QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
}
inline void restoreWritable(const QString &path)
{
    if (::geteuid() == 0)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A settings page over a scratch copy of the shipped settings database, in
// an active window so that focus changes are real.
struct SettingsPageFixture : testing::Test {
    ScratchDir dir;
    QString file = dir.file(QStringLiteral("qwdefault.set"));
    TOndrelSettings record;
    QWidget window;
    Tqwhost_settings *page = nullptr;
    std::unique_ptr<QSignalSpy> messages;

    void SetUp() override
    {
        writeDefaultSettingsDatabase(file);
        settingsPageBackends() = {};
        window.resize(900, 700);
        page = new Tqwhost_settings(file, record, &window);
        page->resize(900, 700);
        messages = std::make_unique<QSignalSpy>(page, &Tqwhost_settings::hostMessage);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { settingsPageBackends() = {}; }

    template <class W>
    W *child(const char *name)
    {
        W *w = page->findChild<W *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QStringList rows(int id) const
    {
        SqliteDatabase db(file, SqliteDatabase::ReadOnly);
        SqliteStatement st(db, QStringLiteral("select value from settings where name=?"));
        st.bind(1, id);
        QStringList out;
        while (st.step())
            out << st.text(0);
        return out;
    }
    QString row(int id) const { return rows(id).value(0); }
    void reshow()
    {
        page->hide();
        page->show();
    }
};

} // namespace mirevo::test
