/*
 * Loads the three reference stores of glyph codes and picks the class closest to a given code.
 * readStore takes each non-blank trimmed line made only of R, D and P. It needs exactly one code
 * per character of the store's class string, so entry i maps to class character i. load reads the
 * baseline, topline and bottomline files in turn. bestClass scores each entry by the share of
 * equal letters over the shorter length.
 */
#include "ocr/thaana/GlyphStores.h"

#include "services/AppFolders.h"

#include <QFile>

#include <cstring>

namespace mirevo {

namespace {

bool readStore(const QString &path, qsizetype entries, QList<QByteArray> &store, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (why)
            *why = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    store.clear();
    // Blank lines are skipped, so they do not count towards the number of entries.
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        for (char c : line)
            if (c != 'R' && c != 'D' && c != 'P') {
                if (why)
                    *why = QStringLiteral("%1 holds a line that is no glyph code").arg(path);
                return false;
            }
        store.append(line);
    }
    // A count that differs from the class string's length would break the mapping from entry index
    // to class character.
    if (store.size() != entries) {
        if (why)
            *why = QStringLiteral("%1 holds %2 glyph codes instead of %3").arg(path).arg(store.size()).arg(entries);
        return false;
    }
    return true;
}

QByteArray bestClass(const QList<QByteArray> &store, const char *classes, const QByteArray &descriptor)
{
    // Starting below zero lets even a 0.0 similarity win, so any non-empty store yields a winner.
    // The strict comparison keeps the earlier entry on a tie.
    float best = -1;
    qsizetype winner = -1;
    for (qsizetype i = 0; i < store.size(); ++i) {
        const QByteArray &entry = store[i];
        const qsizetype n = std::min(entry.size(), descriptor.size());
        int same = 0;
        for (qsizetype k = 0; k < n; ++k)
            if (entry[k] == descriptor[k])
                ++same;
        // Entry "RRD" against "RDDP" compares 3 letters and finds 2 equal (positions 0 and 2),
        // giving 2/3.
        const float similarity = n > 0 ? float(same) / float(n) : 0.0f;
        if (similarity > best) {
            best = similarity;
            winner = i;
        }
    }
    // An empty store leaves winner at -1, which gives an empty result.
    if (winner < 0 || winner >= qsizetype(std::strlen(classes)))
        return {};
    return QByteArray(1, classes[winner]);
}

} // namespace

QString ThaanaGlyphStores::ShippedFolder()
{
    return CommonDataFolder + QStringLiteral("thaanaocr/");
}

bool ThaanaGlyphStores::load(const QString &folder, QString *why)
{
    // The folder is accepted with or without a trailing slash.
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    // The && chain stops at the first failing file, so why holds that file's reason and later
    // files are not read.
    const bool ok = readStore(dir + QLatin1String(BaselineStoreFile), qsizetype(std::strlen(BaselineClasses)), baseline, why)
        && readStore(dir + QLatin1String(ToplineStoreFile), qsizetype(std::strlen(ToplineClasses)), topline, why)
        && readStore(dir + QLatin1String(BottomlineStoreFile), qsizetype(std::strlen(BottomlineClasses)), bottomline, why);
    // Clearing all three stores after any failure keeps isLoaded false instead of leaving a
    // partial load.
    if (!ok) {
        baseline.clear();
        topline.clear();
        bottomline.clear();
    }
    return ok;
}

QByteArray MatchBaseGlyph(const ThaanaGlyphStores &stores, const QByteArray &descriptor)
{
    return bestClass(stores.baseline, BaselineClasses, descriptor);
}

QByteArray MatchMarkAbove(const ThaanaGlyphStores &stores, const QByteArray &descriptor)
{
    return bestClass(stores.topline, ToplineClasses, descriptor);
}

QByteArray MatchMarkBelow(const ThaanaGlyphStores &stores, const QByteArray &descriptor)
{
    return bestClass(stores.bottomline, BottomlineClasses, descriptor);
}

} // namespace mirevo
