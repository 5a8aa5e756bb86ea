// Replays fuzz inputs through the harness's entry point without libFuzzer:
// every file under the given folders, every truncation of each, and a fixed
// series of mutations, so CI exercises the same paths on each run.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <random>

// Only a declaration here; the harness linked with this main provides the definition.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void run(const QByteArray &b)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size()));
}

// Works on a copy and applies one to four random edits: overwrite a byte, flip one bit, delete one
// to eight bytes, insert one to eight copies of a byte, or write an extreme value.
QByteArray mutate(QByteArray b, std::mt19937 &rng)
{
    if (b.isEmpty())
        return b;
    const int edits = 1 + int(rng() % 4);
    // The loop stops if deletions empty the buffer, because at is taken modulo the size.
    for (int e = 0; e < edits && !b.isEmpty(); ++e) {
        const qsizetype at = qsizetype(rng() % quint32(b.size()));
        switch (rng() % 5) {
        case 0: b[at] = char(rng()); break;
        case 1: b[at] = char(b[at] ^ (1 << (rng() % 8))); break;
        case 2: b.remove(at, 1 + qsizetype(rng() % 8)); break;
        case 3: b.insert(at, QByteArray(1 + int(rng() % 8), char(rng()))); break;
        default: {
            // A 16- or 32-bit field set to an extreme value.
            static const quint32 values[] = {0, 1, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
            const quint32 v = values[rng() % 6];
            // Writes the low byte first and stops at the end of the buffer. For example, 0x7FFF
            // two bytes from the end writes FF 7F.
            for (int i = 0; i < 4 && at + i < b.size(); ++i)
                b[at + i] = char((v >> (8 * i)) & 0xFF);
        }
        }
    }
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    int mutations = 4000;
    QList<QByteArray> seeds;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--mutations="))) {
            // "--mutations=" is twelve characters long, so the count starts at index 12. A
            // non-number gives 0, which means no mutations.
            mutations = arg.mid(12).toInt();
            continue;
        }
        QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        // A path that yields no files through the iterator is read as a single file.
        if (files.isEmpty())
            files << arg;
        for (const QString &f : files) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                seeds << file.readAll();
        }
    }
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "usage: %s [--mutations=N] corpus-folder-or-file...\n", argv[0]);
        return 2;
    }
    // A fixed seed makes every run replay the same mutations.
    std::mt19937 rng(20111);
    long runs = 0;
    for (const QByteArray &seed : seeds) {
        run(seed);
        // len runs from 0 to size−1, so the empty input and every proper prefix are run. The whole
        // seed already ran just above.
        for (qsizetype len = 0; len < seed.size(); ++len, ++runs)
            run(seed.left(len));
        for (int m = 0; m < mutations; ++m, ++runs)
            run(mutate(seed, rng));
    }
    // runs counts only derived inputs. For example, one 10-byte seed with 4000 mutations gives 10
    // + 4000 = 4010.
    std::printf("replayed %lld seeds, %ld derived inputs\n", static_cast<long long>(seeds.size()), runs);
    return 0;
}
