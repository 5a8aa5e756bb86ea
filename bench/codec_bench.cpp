// Cost of the page codec: write and read throughput of a 50 MB database,
// enciphered against plain. The ratio of the two is the codec's cost.
#include "services/SqliteDb.h"
#include "services/codec/EncipheredDatabase.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

using namespace mirevo;

namespace {

constexpr qint64 TotalBytes = 50LL * 1024 * 1024;
constexpr int RowBytes = 3500;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The plain run passes an empty password and the enciphered run a fixed one, and both open through
// the same openEnciphered call.
QByteArray password(bool enciphered) { return enciphered ? QByteArray("bench password") : QByteArray(); }

void fill(const QString &path, bool enciphered)
{
    // The file is removed first, so each write starts from nothing and CREATE TABLE does not meet
    // an existing table.
    QFile::remove(path);
    SqliteDatabase db = openEnciphered(path, password(enciphered), SqliteDatabase::ReadWriteCreate);
    db.exec(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB)"));
    // All rows go in one transaction, so the timing measures page writes rather than a commit per
    // row.
    SqliteTransaction tx(db);
    SqliteStatement ins(db, QStringLiteral("INSERT INTO t(data) VALUES(?)"));
    QByteArray row(RowBytes, 'x');
    // Rows are added until done reaches TotalBytes: 52,428,800 / 3,500 rounds up to 14,980 rows,
    // or 52,430,000 bytes.
    for (qint64 done = 0, i = 0; done < TotalBytes; done += RowBytes, ++i) {
        // The row number overwrites the first 8 bytes, so no two rows are identical.
        std::memcpy(row.data(), &i, sizeof i);
        ins.reset();
        ins.bindBlob(1, row);
        ins.exec();
    }
    tx.commit();
}

void BM_Write50MB(benchmark::State &state)
{
    const bool enciphered = state.range(0) != 0;
    const QString path = scratch().filePath(QStringLiteral("write.db"));
    for (auto _ : state)
        fill(path, enciphered);
    state.SetBytesProcessed(state.iterations() * TotalBytes);
    state.SetLabel(enciphered ? "enciphered" : "plain");
}

void BM_Read50MB(benchmark::State &state)
{
    const bool enciphered = state.range(0) != 0;
    const QString path = scratch().filePath(enciphered ? QStringLiteral("read-enc.db") : QStringLiteral("read.db"));
    // The read file is filled once per kind and reused by later runs while the scratch folder
    // lives.
    if (!QFile::exists(path))
        fill(path, enciphered);
    for (auto _ : state) {
        // A fresh connection each time: every page comes from the file.
        SqliteDatabase db = openEnciphered(path, password(enciphered));
        // length and instr look at every blob in the table, so every page is read. DoNotOptimize
        // keeps the result from being discarded.
        benchmark::DoNotOptimize(
            db.scalar(QStringLiteral("SELECT sum(length(data) + instr(data, x'ff00ff')) FROM t")).toLongLong());
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes);
    state.SetLabel(enciphered ? "enciphered" : "plain");
}

} // namespace

// Arg 0 runs the plain database and Arg 1 the enciphered one.
BENCHMARK(BM_Write50MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read50MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
