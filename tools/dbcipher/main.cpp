// Build tool: enciphers or deciphers a database under the page codec.
//   mirevo-dbcipher encipher <plain.db> <out> KEY
//   mirevo-dbcipher decipher <enciphered> <out> KEY
//   mirevo-dbcipher build <script.sql> <out> KEY
// KEY is --builtin datafile|scriptstore (the fixed passwords of the data
// files) or --password <text>. The output is written beside its target and
// renamed over it only when complete.
#include "services/SqliteDb.h"
#include "services/Windows1252.h"
#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

using namespace mirevo;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: mirevo-dbcipher encipher|decipher|build <input> <output> "
                         "(--builtin datafile|scriptstore | --password <text>)\n");
    return 2;
}

bool password(const QString &option, const QString &value, QByteArray &out)
{
    if (option == QLatin1String("--password") && !value.isEmpty()) {
        // As the program passes a typed password: Windows-1252 bytes.
        out = ToWindows1252(value);
        return true;
    }
    if (option == QLatin1String("--builtin")) {
        if (value == QLatin1String("datafile"))
            out = DataFilePassword;
        else if (value == QLatin1String("scriptstore"))
            out = ScriptStorePassword;
        else
            return false;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6)
        return usage();
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString input = QFile::decodeName(argv[2]);
    const QString output = QFile::decodeName(argv[3]);
    QByteArray key;
    if (!password(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), key))
        return usage();
    try {
        if (mode == QLatin1String("encipher")) {
            copyDatabaseFile(input, QByteArray(), output, key);
        } else if (mode == QLatin1String("decipher")) {
            copyDatabaseFile(input, key, output, QByteArray());
        } else if (mode == QLatin1String("build")) {
            QFile script(input);
            if (!script.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "Cannot open file %s\n", qPrintable(input));
                return 1;
            }
            QTemporaryDir work;
            if (!work.isValid()) {
                std::fprintf(stderr, "Cannot create a temporary folder\n");
                return 1;
            }
            const QString plain = work.filePath(QStringLiteral("plain.db"));
            {
                SqliteDatabase db(plain, SqliteDatabase::ReadWriteCreate);
                db.exec(QString::fromUtf8(script.readAll()));
            }
            copyDatabaseFile(plain, QByteArray(), output, key);
        } else {
            return usage();
        }
    } catch (const SqliteError &e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(input), e.what());
        return 1;
    }
    return 0;
}
