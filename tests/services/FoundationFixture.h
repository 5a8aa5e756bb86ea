#pragma once
// Throw-away user and shared data folders for the start-up and provisioning
// tests.

#include "common/TestSupport.h"
#include "services/AppFolders.h"
#include "services/SqliteDb.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mirevo::test {

// Sets environment variables for the life of the object.
class EnvScope {
public:
    void set(const char *name, const QString &value)
    {
        if (!m_saved.count(name))
            m_saved[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
        qputenv(name, value.toUtf8());
    }
    ~EnvScope()
    {
        for (const auto &[name, old] : m_saved) {
            if (old.first)
                qputenv(name.c_str(), old.second);
            else
                qunsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::pair<bool, QByteArray>> m_saved;
};

// The one writeFile of the services tests: two inline functions of the same
// name and arguments would be merged by the linker whatever they return.
inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A settings database with the given rows.
inline void writeSettingsDb(const QString &path, const QMap<int, QString> &rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    SqliteDatabase db(path, SqliteDatabase::ReadWriteCreate);
    db.exec(QStringLiteral("create table settings (name integer, value text);"
                           "create table mru (path text, lastaccessed text);"));
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        SqliteStatement q(db, QStringLiteral("insert into settings (name, value) values (?, ?);"));
        q.bind(1, it.key()).bind(2, it.value()).exec();
    }
}

inline QMap<int, QString> readSettingsDb(const QString &path)
{
    QMap<int, QString> rows;
    SqliteDatabase db(path, SqliteDatabase::ReadOnly);
    SqliteStatement q(db, QStringLiteral("select name, value from settings;"));
    while (q.step())
        rows.insert(q.int32(0), q.text(1));
    return rows;
}

// A home folder, a private runtime folder and a shared data folder holding
// everything provisioning copies. Points the environment at them.
class FoundationFolders {
public:
    FoundationFolders()
    {
        // Read before MIREVO_SHARE_DIR points at the throw-away folder.
        const QString realShare = shareDir();
        home = scratch.path() + QStringLiteral("/home");
        share = scratch.path() + QStringLiteral("/share/");
        runtime = scratch.path() + QStringLiteral("/run");
        QDir().mkpath(home);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.set("HOME", home);
        env.set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
        env.set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
        env.set("XDG_RUNTIME_DIR", runtime);
        env.set("MIREVO_SHARE_DIR", share);
        writeSettingsDb(share + QStringLiteral("qwdefault.set"), {{100, QStringLiteral("1")}, {105, QString()}});
        QFile::copy(share + QStringLiteral("qwdefault.set"), share + QStringLiteral("qwd.configbak"));
        writeFile(share + QStringLiteral("clippings.xdb"), "shipped clips");
        writeFile(share + QStringLiteral("dictionaries/user.tmd"), "shipped words");
        writeFile(share + QStringLiteral("typeassist/dv.words"), "shipped dv words");
        writeFile(share + QStringLiteral("wmp/map.html"), "<html></html>");
        // The real fonts, so that windows can show Thaana.
        QFile::link(realShare + QStringLiteral("fonts"), share + QStringLiteral("fonts"));
    }

    QString user() const { return home + QStringLiteral("/.local/share/Tarvol/Mirevo/"); }
    QString stamp() const { return user() + QStringLiteral("subsetver.txt"); }

    ScratchDir scratch;
    EnvScope env;
    QString home, share, runtime;
};

} // namespace mirevo::test
