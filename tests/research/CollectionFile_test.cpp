// Collection files: what is written comes back whole, and a file that is
// not a whole collection changes nothing. (FileReplacement's own tests
// cover a write that fails.)

#include "research/collection/CollectionFile.h"

#include "common/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// The entries cover a line break inside an entry, an empty entry, Thaana text, tabs, quotes, a
// character outside the basic plane and a trailing newline, each of which must survive a round
// trip.
const QStringList Entries = {QStringLiteral("First line\nsecond line"), QString(),
                             QString::fromUtf16(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8 text"),
                             QStringLiteral("tabs\tand \"quotes\" \U0001F600"), QStringLiteral("12\n34\n")};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(CollectionFile, EntriesComeBackInOrder)
{
    ScratchDir dir;
    for (const QString &name : {QStringLiteral("a.QWInfo"), QStringLiteral("b.tmcol")}) {
        const QString path = dir.file(name);
        QString why;
        // Both file suffixes take the same path; why carries the reason if writing or reading
        // fails.
        ASSERT_TRUE(CollectionFile::Write(path, Entries, &why)) << why.toStdString();
        QStringList read;
        ASSERT_TRUE(CollectionFile::Read(path, read, &why)) << why.toStdString();
        EXPECT_EQ(read, Entries);
    }
    // An empty collection is a collection.
    QStringList read = {QStringLiteral("old")};
    ASSERT_TRUE(CollectionFile::Write(dir.file(QStringLiteral("empty.tmcol")), {}));
    ASSERT_TRUE(CollectionFile::Read(dir.file(QStringLiteral("empty.tmcol")), read));
    EXPECT_EQ(read, QStringList());
}

TEST(CollectionFile, DamagedFilesLeaveTheEntriesAsTheyWere)
{
    ScratchDir dir;
    const QByteArray whole = CollectionFile::Encode(Entries);
    // Each damaged file starts from valid encoded bytes and changes one thing: the entry count in
    // the header, a length line, a length larger than the data, invalid UTF-8, or one trailing
    // byte.
    const QList<QPair<const char *, QByteArray>> damaged = {
        {"empty", QByteArray()},
        {"other file", QByteArrayLiteral("PK\x03\x04 something else")},
        {"cut short", whole.left(whole.size() - 5)},
        {"one entry more announced", QByteArray(whole).replace("COLLECTION 1 5", "COLLECTION 1 6")},
        {"one entry fewer announced", QByteArray(whole).replace("COLLECTION 1 5", "COLLECTION 1 4")},
        {"length too long", CollectionFile::Encode({QStringLiteral("abc")}).replace("\n3\n", "\n4\n")},
        {"length not a number", CollectionFile::Encode({QStringLiteral("abc")}).replace("\n3\n", "\n-3\n")},
        {"huge length", CollectionFile::Encode({QStringLiteral("abc")}).replace("\n3\n", "\n99999999999\n")},
        {"not UTF-8", QByteArrayLiteral("MIREVO-COLLECTION 1 1\n2\n\xff\xfe\n")},
        {"data after", whole + "x"},
    };
    for (const auto &[name, bytes] : damaged) {
        const QString path = dir.file(QStringLiteral("damaged.tmcol"));
        ASSERT_TRUE(writeBytes(path, bytes));
        QStringList entries = {QStringLiteral("kept")};
        QString why;
        EXPECT_FALSE(CollectionFile::Read(path, entries, &why)) << name;
        EXPECT_FALSE(why.isEmpty()) << name;
        // A failed read must give a reason and leave entries holding only kept.
        EXPECT_EQ(entries, QStringList{QStringLiteral("kept")}) << name;
    }
    QStringList entries = {QStringLiteral("kept")};
    EXPECT_FALSE(CollectionFile::Read(dir.file(QStringLiteral("missing.tmcol")), entries));
    // A missing file and a directory path fail in the same way, still without touching entries.
    EXPECT_FALSE(CollectionFile::Read(dir.path(), entries));
    EXPECT_EQ(entries, QStringList{QStringLiteral("kept")});
}
