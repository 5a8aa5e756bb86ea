// mirevo-localetable: writes the SQL of the locale table (Natlangs) from Qt's
// locale data: every locale code Qt knows ("en-US") and every bare language
// code ("en"), with its display name, language, ISO 639-2 code and Windows
// language identifier where one is known.
#include "services/spell/LocaleTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTextStream>

#include <cstdio>

using namespace mirevo;

namespace {

QString sqlText(const QString &s)
{
    QString quoted = s;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

struct Row {
    QString locale, cn, language, iso6392;
};

QString lcidText(const QString &cn)
{
    // LocaleToLcid answers every code; only a code it really knows (or whose
    // language it knows) gets an identifier.
    const quint16 lcid = LocaleToLcid(cn);
    const QString lang = cn.section(u'-', 0, 0).toLower();
    if (lcid == 0x0409 && lang != QStringLiteral("en"))
        return QStringLiteral("NULL");
    return QString::number(lcid);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirevo-localetable <out.sql>\n");
        return 2;
    }
    QList<Row> rows;
    QSet<QString> seen;
    auto add = [&](const Row &r) {
        if (r.cn.isEmpty() || seen.contains(r.cn.toLower()))
            return;
        seen.insert(r.cn.toLower());
        rows << r;
    };
    const QList<QLocale> all = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale &l : all) {
        if (l.language() == QLocale::C)
            continue;
        const QString language = QLocale::languageToString(l.language());
        const QString iso = QLocale::languageToCode(l.language(), QLocale::ISO639Part2);
        const QString code = QLocale::languageToCode(l.language(), QLocale::ISO639Part1 | QLocale::ISO639Part2);
        QString cn = l.name();
        cn.replace(u'_', u'-');
        add({language + QStringLiteral(" (") + QLocale::territoryToString(l.territory()) + u')', cn, language, iso});
        add({language, code, language, iso});
    }
    // Dhivehi, whatever Qt's data holds.
    add({QStringLiteral("Divehi (Maldives)"), QStringLiteral("dv-MV"), QStringLiteral("Divehi"), QStringLiteral("div")});
    add({QStringLiteral("Divehi"), QStringLiteral("dv"), QStringLiteral("Divehi"), QStringLiteral("div")});

    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "mirevo-localetable: cannot write %s\n", argv[1]);
        return 1;
    }
    QTextStream s(&out);
    s.setEncoding(QStringConverter::Utf8);
    s << "CREATE TABLE Natlangs (locale TEXT, cn TEXT, language TEXT, iso6392 TEXT, lcid INTEGER);\n";
    s << "BEGIN;\n";
    for (const Row &r : rows)
        s << "INSERT INTO Natlangs VALUES (" << sqlText(r.locale) << ", " << sqlText(r.cn) << ", "
          << sqlText(r.language) << ", " << sqlText(r.iso6392) << ", " << lcidText(r.cn) << ");\n";
    s << "COMMIT;\nCREATE INDEX NatlangsCn ON Natlangs (cn);\n";
    s.flush();
    return out.error() == QFile::NoError ? 0 : 1;
}
