/*
 * Registers an SQLite VFS named mirevo-codec that wraps the default VFS and enciphers database
 * pages and rollback-journal pages with a PageCipher. A database is enciphered only when opened
 * while a CodecVfs::OpenScope is alive on the same thread. The first main-database open takes the
 * pending cipher and registers a shared CodecState under its file name; later journal opens find
 * that state through sqlite3_filename_database. Reads decipher into SQLite's buffer, and writes
 * encipher into a separate per-file buffer. Journal checksums are corrected for the cipher, and
 * WAL and memory mapping are refused.
 */
#include "services/codec/CodecVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace mirevo {

namespace {

// What a main database shares with its rollback journal.
struct CodecState {
    // The cipher of this database; every journal handle of the database holds the same state.
    std::shared_ptr<const PageCipher> cipher;
    // 0 until a whole-page access or page 1's header has shown the size; atomic because the main
    // file and its journal handles both touch it.
    std::atomic<int> pageSize{0};
};

// Plain files pass every call straight through; Main and Journal files take the cipher paths in
// xRead and xWrite.
enum class FileKind { Plain, Main, Journal };

struct FileImpl {
    FileKind kind = FileKind::Plain;
    std::shared_ptr<CodecState> state;
    // The name pointer used as the key in mains(), erased again on close; null for anything but a
    // main database.
    const char *registeredName = nullptr;
    // One page: the enciphered copy is written from here, so the pager's
    // own page stays in plain text. Grows only when the page size does.
    std::vector<uint8_t> out;
    // Scratch for reads that are not whole pages (header probes).
    std::vector<uint8_t> scratch;
    // Journal record tracking: a record is a 4-byte page number, the page,
    // and a 4-byte checksum that SQLite computes over the page it sees.
    sqlite3_int64 pageNumberOffset = -1;
    // The page number read or written at pageNumberOffset; it selects the page number the cipher
    // uses for the page that follows.
    uint32_t pageNumber = 0;
    // The offset where the current record's checksum is expected, or -1 when no checksum is
    // awaited.
    sqlite3_int64 checksumOffset = -1;
    // The enciphered page's sample sum minus the plain page's: added on write, subtracted on read.
    uint32_t checksumDelta = 0;
};

// SQLite allocates szOsFile bytes per file. They hold this header, then FileImpl at ImplOffset,
// then the real VFS's file at RealOffset, each starting on a 16-byte boundary.
struct CodecFile {
    // Must be the first member, so SQLite's sqlite3_file pointer is also a CodecFile pointer.
    sqlite3_file base;
    FileImpl *impl;
    sqlite3_file *real;
};

// Rounds up to a multiple of 16; for example, align16(24) is 32.
constexpr size_t align16(size_t n) { return (n + 15) & ~size_t(15); }
constexpr size_t ImplOffset = align16(sizeof(CodecFile));
constexpr size_t RealOffset = ImplOffset + align16(sizeof(FileImpl));

// The default VFS, captured at registration; every call this VFS does not handle itself goes to
// it.
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_plainMethods;
sqlite3_io_methods g_codecMethods;
std::once_flag g_once;

// Keyed main databases by the file name pointer SQLite gave their pager; a
// journal finds its database through sqlite3_filename_database(). Built on
// first use, so the VFS works from static initialisers too.
struct MainRegistry {
    std::mutex mutex;
    std::unordered_map<const char *, std::shared_ptr<CodecState>> files;
};

MainRegistry &mains()
{
    static MainRegistry registry;
    return registry;
}

// The cipher an OpenScope offers to the next main-database open on this thread; owned by that
// scope.
thread_local std::shared_ptr<const PageCipher> *t_pending = nullptr;
// Set once a main-database open has taken the pending cipher, so only the first main database
// opened in a scope is enciphered.
thread_local bool t_consumed = false;

// The page holding this byte offset is left out of journal enciphering. Its number is PendingByte
// / pageSize + 1; for example, 262145 with 4096-byte pages.
constexpr uint32_t PendingByte = 0x40000000;

CodecFile *cf(sqlite3_file *f) { return reinterpret_cast<CodecFile *>(f); }

// Big-endian, the byte order of the journal's page-number and checksum fields.
uint32_t get32(const void *p)
{
    const auto *b = static_cast<const uint8_t *>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

void put32(void *p, uint32_t v)
{
    auto *b = static_cast<uint8_t *>(p);
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}

// Powers of two from 512 to 65536; 4096 passes, while 4000 and 256 fail.
bool isPageSize(int n) { return n >= 512 && n <= 65536 && (n & (n - 1)) == 0; }

// Sum of the bytes that SQLite's journal checksum samples.
uint32_t checksumSamples(const uint8_t *data, int pageSize)
{
    uint32_t sum = 0;
    // Takes every 200th byte counting down from the end; with 4096-byte pages these are offsets
    // 3896, 3696, ... down to 96, 20 bytes in all. Only this page-dependent part of the checksum
    // changes under the cipher, so the difference between two such sums is the whole correction.
    for (int i = pageSize - 200; i > 0; i -= 200)
        sum += data[i];
    return sum;
}

uint8_t *ensure(std::vector<uint8_t> &buf, size_t size)
{
    // Only ever grows, so the same buffer is reused across calls.
    if (buf.size() < size)
        buf.resize(size);
    return buf.data();
}

// The page size as the file header states it, once page 1's first bytes
// are known in plain text.
void notePageSizeFromHeader(CodecState &state, const uint8_t *header, size_t available)
{
    // Needs the 16-byte magic string plus the 2-byte size field at offsets 16 and 17.
    if (available < 18 || std::memcmp(header, "SQLite format 3", 16) != 0)
        return;
    int size = (header[16] << 8) | header[17];
    // The header stores 65536 as 1, because it does not fit in 16 bits.
    if (size == 1)
        size = 65536;
    if (isPageSize(size))
        state.pageSize.store(size);
}

int realFileSize(CodecFile *f, sqlite3_int64 *size) { return f->real->pMethods->xFileSize(f->real, size); }

// How many bytes of [offset, offset+amount) the file holds, after a short read.
int presentBytes(CodecFile *f, sqlite3_int64 offset, int amount)
{
    sqlite3_int64 size = 0;
    if (realFileSize(f, &size) != SQLITE_OK)
        return 0;
    // For example, a file size of 5000 with offset 4096 and amount 4096 gives 904; an offset past
    // the end gives 0.
    return int(std::clamp<sqlite3_int64>(size - offset, 0, amount));
}

// ---- io methods ----

int xClose(sqlite3_file *file)
{
    CodecFile *f = cf(file);
    int rc = SQLITE_OK;
    if (f->real->pMethods)
        rc = f->real->pMethods->xClose(f->real);
    if (f->impl) {
        // Unregisters the database, so journals opened afterwards no longer find its state.
        if (f->impl->registeredName) {
            std::lock_guard lock(mains().mutex);
            mains().files.erase(f->impl->registeredName);
        }
        // FileImpl was built with placement new inside SQLite's buffer, so it is destroyed in
        // place rather than deleted.
        f->impl->~FileImpl();
        f->impl = nullptr;
    }
    return rc;
}

// Reads part of the main database that is not one whole page: the header
// probes of page 1 (the first 100 bytes, the change counter). CBC lets any
// run of blocks be deciphered from the cipher block before it.
int readMainRange(CodecFile *f, uint8_t *buf, int amount, sqlite3_int64 offset)
{
    FileImpl &im = *f->impl;
    const sqlite3_int64 end = offset + amount;
    int pageSize = im.state->pageSize.load();
    // A range ending at or before byte 512 lies in page 1 for every valid page size, so 512-byte
    // arithmetic finds page 1 and the same offsets inside it.
    if (end <= 512)
        pageSize = 512; // inside page 1 whatever the real page size
    // A partial read beyond byte 512 before any page size is known cannot be placed on a page, so
    // it fails.
    if (pageSize == 0)
        return SQLITE_IOERR_READ;
    bool shortRead = false;
    sqlite3_int64 pos = offset;
    // Splits the range at page boundaries. Each part is widened to whole 16-byte blocks, plus the
    // cipher block just before it when the part does not start at the beginning of a page.
    while (pos < end) {
        const sqlite3_int64 pageIndex = pos / pageSize;
        const sqlite3_int64 pageStart = pageIndex * pageSize;
        const sqlite3_int64 partEnd = std::min<sqlite3_int64>(end, pageStart + pageSize);
        // For example, offset 24 and amount 4 in page 1 give blockStart 16, blockEnd 32 and chain
        // 16. So 32 bytes are read from offset 0, the block at 16 is deciphered using bytes 0..15,
        // and bytes 24..27 are copied out.
        const int blockStart = int((pos - pageStart) & ~sqlite3_int64(15));
        const int blockEnd = int(std::min<sqlite3_int64>(((partEnd - pageStart) + 15) & ~sqlite3_int64(15), pageSize));
        const int chain = blockStart > 0 ? 16 : 0;
        const int readLen = chain + (blockEnd - blockStart);
        // Sized for the largest page plus the chaining block, so it is allocated only once.
        uint8_t *tmp = ensure(im.scratch, size_t(65536 + 16));
        const sqlite3_int64 readAt = pageStart + blockStart - chain;
        int rc = f->real->pMethods->xRead(f->real, tmp, readLen, readAt);
        int valid = readLen;
        if (rc == SQLITE_IOERR_SHORT_READ) {
            valid = presentBytes(f, readAt, readLen);
            shortRead = true;
        } else if (rc != SQLITE_OK) {
            return rc;
        }
        // Only whole 16-byte blocks are deciphered; a trailing partial block and any bytes past
        // the end of the file become zeros.
        const int cipherValid = std::max(0, (valid - chain) & ~15);
        const uint32_t pgno = uint32_t(pageIndex + 1);
        if (chain)
            im.state->cipher->decipherChained(tmp, tmp + chain, size_t(cipherValid));
        else
            im.state->cipher->decipher(pgno, tmp, size_t(cipherValid));
        std::memset(tmp + chain + cipherValid, 0, size_t(readLen - chain - cipherValid));
        // A read that starts at page 1's first block may reveal the page size from the header.
        if (pgno == 1 && blockStart == 0)
            notePageSizeFromHeader(*im.state, tmp, size_t(cipherValid));
        std::memcpy(buf + (pos - offset), tmp + chain + (pos - pageStart - blockStart), size_t(partEnd - pos));
        pos = partEnd;
    }
    // A short read still hands back a full, zero-padded buffer, as SQLite expects.
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int xRead(sqlite3_file *file, void *data, int amount, sqlite3_int64 offset)
{
    CodecFile *f = cf(file);
    FileImpl &im = *f->impl;
    auto *buf = static_cast<uint8_t *>(data);
    if (im.kind == FileKind::Main) {
        // Whole, aligned pages are deciphered in place; any other read goes through readMainRange.
        if (!isPageSize(amount) || offset % amount != 0)
            return readMainRange(f, buf, amount, offset);
        int rc = f->real->pMethods->xRead(f->real, buf, amount, offset);
        int valid = amount;
        if (rc == SQLITE_IOERR_SHORT_READ)
            valid = presentBytes(f, offset, amount);
        else if (rc != SQLITE_OK)
            return rc;
        const int cipherValid = valid & ~15;
        // Page numbers start at 1: offset 8192 with 4096-byte pages is page 3.
        const uint32_t pgno = uint32_t(offset / amount + 1);
        im.state->cipher->decipher(pgno, buf, size_t(cipherValid));
        std::memset(buf + cipherValid, 0, size_t(amount - cipherValid));
        // Only a full read confirms the page size; a short read may fall past the end of a new
        // file.
        if (rc == SQLITE_OK)
            im.state->pageSize.store(amount);
        return rc;
    }
    if (im.kind == FileKind::Journal) {
        // A journal record is read as a 4-byte page number, the page, and a 4-byte checksum. A
        // 4-byte read at the awaited checksum offset is taken as the checksum; any other 4-byte
        // read is taken as a page number.
        if (amount == 4) {
            int rc = f->real->pMethods->xRead(f->real, buf, amount, offset);
            if (rc != SQLITE_OK)
                return rc;
            if (offset == im.checksumOffset) {
                // Stored over the enciphered page; SQLite checks it against the plain one.
                put32(buf, get32(buf) - im.checksumDelta);
                im.checksumOffset = -1;
            } else {
                im.pageNumberOffset = offset;
                im.pageNumber = get32(buf);
            }
            return rc;
        }
        // A page-sized read right after a page number is a record's page. Page number 0 and the
        // pending-byte page are passed through unchanged.
        if (isPageSize(amount) && offset - 4 == im.pageNumberOffset && im.pageNumber != 0
            && im.pageNumber != PendingByte / uint32_t(amount) + 1) {
            int rc = f->real->pMethods->xRead(f->real, buf, amount, offset);
            int valid = amount;
            if (rc == SQLITE_IOERR_SHORT_READ)
                valid = presentBytes(f, offset, amount);
            else if (rc != SQLITE_OK)
                return rc;
            const int cipherValid = valid & ~15;
            // The sample sum is taken before deciphering, so the delta comes out as enciphered
            // minus plain, the same sign xWrite stores.
            const uint32_t cipherSum = checksumSamples(buf, amount);
            im.state->cipher->decipher(im.pageNumber, buf, size_t(cipherValid));
            std::memset(buf + cipherValid, 0, size_t(amount - cipherValid));
            im.checksumDelta = cipherSum - checksumSamples(buf, amount);
            // The next 4-byte read at this offset is the checksum that needs correcting.
            im.checksumOffset = offset + amount;
            return rc;
        }
    }
    // Plain files, journal headers and all other journal reads pass through unchanged.
    return f->real->pMethods->xRead(f->real, data, amount, offset);
}

int xWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    CodecFile *f = cf(file);
    FileImpl &im = *f->impl;
    const auto *buf = static_cast<const uint8_t *>(data);
    if (im.kind == FileKind::Main) {
        // The pager writes whole pages only; anything else would leave plain
        // bytes in the file.
        if (!isPageSize(amount) || offset % amount != 0)
            return SQLITE_IOERR_WRITE;
        // Pages are enciphered at the size they are written in. A page 1
        // whose header states another size (a copy that changes the page
        // size in place) could never be read back: refuse it, so the
        // transaction rolls back instead.
        if (offset == 0 && std::memcmp(buf, "SQLite format 3", 16) == 0) {
            const int stated = (buf[16] << 8) | buf[17];
            // For example, a 4096-byte page 1 whose header states 1024 is refused.
            if ((stated == 1 ? 65536 : stated) != amount)
                return SQLITE_IOERR_WRITE;
        }
        // Enciphering into im.out leaves SQLite's own buffer, which the pager keeps using, in
        // plain text.
        uint8_t *out = ensure(im.out, size_t(amount));
        im.state->cipher->encipher(uint32_t(offset / amount + 1), buf, out, size_t(amount));
        im.state->pageSize.store(amount);
        return f->real->pMethods->xWrite(f->real, out, amount, offset);
    }
    if (im.kind == FileKind::Journal) {
        if (amount == 4) {
            if (offset == im.checksumOffset) {
                uint8_t sum[4];
                // SQLite computed this checksum over the plain page. Adding the delta makes the
                // stored value match the enciphered page, and xRead subtracts the same delta
                // again.
                put32(sum, get32(buf) + im.checksumDelta);
                im.checksumOffset = -1;
                return f->real->pMethods->xWrite(f->real, sum, 4, offset);
            }
            // Any other 4-byte journal write is remembered as a record's page number.
            im.pageNumberOffset = offset;
            im.pageNumber = get32(buf);
            return f->real->pMethods->xWrite(f->real, data, amount, offset);
        }
        // The same test as in xRead, so a journal page is enciphered on write exactly when it will
        // be deciphered on read.
        if (isPageSize(amount) && offset - 4 == im.pageNumberOffset && im.pageNumber != 0
            && im.pageNumber != PendingByte / uint32_t(amount) + 1) {
            uint8_t *out = ensure(im.out, size_t(amount));
            im.state->cipher->encipher(im.pageNumber, buf, out, size_t(amount));
            im.checksumDelta = checksumSamples(out, amount) - checksumSamples(buf, amount);
            im.checksumOffset = offset + amount;
            return f->real->pMethods->xWrite(f->real, out, amount, offset);
        }
    }
    return f->real->pMethods->xWrite(f->real, data, amount, offset);
}

// These methods forward to the wrapped file unchanged. The shared-memory and fetch methods are
// reachable only through g_plainMethods.
int xTruncate(sqlite3_file *f, sqlite3_int64 size) { return cf(f)->real->pMethods->xTruncate(cf(f)->real, size); }
int xSync(sqlite3_file *f, int flags) { return cf(f)->real->pMethods->xSync(cf(f)->real, flags); }
int xFileSize(sqlite3_file *f, sqlite3_int64 *size) { return cf(f)->real->pMethods->xFileSize(cf(f)->real, size); }
int xLock(sqlite3_file *f, int level) { return cf(f)->real->pMethods->xLock(cf(f)->real, level); }
int xUnlock(sqlite3_file *f, int level) { return cf(f)->real->pMethods->xUnlock(cf(f)->real, level); }
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return cf(f)->real->pMethods->xCheckReservedLock(cf(f)->real, out);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return cf(f)->real->pMethods->xFileControl(cf(f)->real, op, arg);
}
int xSectorSize(sqlite3_file *f) { return cf(f)->real->pMethods->xSectorSize(cf(f)->real); }
int xDeviceCharacteristics(sqlite3_file *f)
{
    return cf(f)->real->pMethods->xDeviceCharacteristics(cf(f)->real);
}
int xShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    return cf(f)->real->pMethods->xShmMap(cf(f)->real, page, size, extend, out);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return cf(f)->real->pMethods->xShmLock(cf(f)->real, offset, n, flags);
}
void xShmBarrier(sqlite3_file *f) { cf(f)->real->pMethods->xShmBarrier(cf(f)->real); }
int xShmUnmap(sqlite3_file *f, int deleteFlag) { return cf(f)->real->pMethods->xShmUnmap(cf(f)->real, deleteFlag); }
int xFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    return cf(f)->real->pMethods->xFetch(cf(f)->real, offset, amount, out);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *p)
{
    return cf(f)->real->pMethods->xUnfetch(cf(f)->real, offset, p);
}

// ---- vfs ----

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    CodecFile *f = cf(file);
    // The wrapped file lives at RealOffset inside the szOsFile bytes SQLite handed over.
    auto *bytes = reinterpret_cast<char *>(file);
    // pMethods stays null until the open succeeds, so SQLite does not call xClose after a failed
    // open.
    f->base.pMethods = nullptr;
    f->impl = nullptr;
    f->real = reinterpret_cast<sqlite3_file *>(bytes + RealOffset);

    FileKind kind = FileKind::Plain;
    std::shared_ptr<CodecState> state;
    // Becomes Main only for a main-database open while this thread's OpenScope holds a non-null
    // cipher that no earlier open has taken. A second database opened in the same scope stays
    // plain.
    if ((flags & SQLITE_OPEN_MAIN_DB) && name && t_pending && *t_pending && !t_consumed) {
        kind = FileKind::Main;
        state = std::make_shared<CodecState>();
        state->cipher = *t_pending;
    } else if ((flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) && name) {
        const char *db = sqlite3_filename_database(name);
        std::lock_guard lock(mains().mutex);
        auto it = mains().files.find(db);
        if (it != mains().files.end()) {
            // A WAL file of an enciphered database cannot be opened, so switching such a database
            // to WAL mode fails.
            if (flags & SQLITE_OPEN_WAL)
                return SQLITE_CANTOPEN; // the page format has no WAL form
            kind = FileKind::Journal;
            state = it->second;
        }
    }

    // The real open runs first. If it fails, nothing has been registered and t_consumed stays
    // false.
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    f->impl = new (bytes + ImplOffset) FileImpl;
    f->impl->kind = kind;
    f->impl->state = std::move(state);
    if (kind == FileKind::Main) {
        // Marks the pending cipher as taken, which OpenScope::consumed then reports.
        t_consumed = true;
        std::lock_guard lock(mains().mutex);
        // A later open with the same name pointer replaces this entry.
        mains().files[name] = f->impl->state;
        f->impl->registeredName = name;
    }
    // Plain files keep shared memory and mmap; Main and Journal files get the version-1 methods.
    f->base.pMethods = kind == FileKind::Plain ? &g_plainMethods : &g_codecMethods;
    return SQLITE_OK;
}

// Every remaining VFS call forwards to the default VFS.
int vfsDelete(sqlite3_vfs *, const char *name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *out) { return g_real->xAccess(g_real, name, flags, out); }
int vfsFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}
void *vfsDlOpen(sqlite3_vfs *, const char *name) { return g_real->xDlOpen(g_real, name); }
void vfsDlError(sqlite3_vfs *, int n, char *msg) { g_real->xDlError(g_real, n, msg); }
void (*vfsDlSym(sqlite3_vfs *, void *h, const char *sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void vfsDlClose(sqlite3_vfs *, void *h) { g_real->xDlClose(g_real, h); }
int vfsRandomness(sqlite3_vfs *, int n, char *out) { return g_real->xRandomness(g_real, n, out); }
int vfsSleep(sqlite3_vfs *, int us) { return g_real->xSleep(g_real, us); }
int vfsCurrentTime(sqlite3_vfs *, double *out) { return g_real->xCurrentTime(g_real, out); }
int vfsGetLastError(sqlite3_vfs *, int n, char *out) { return g_real->xGetLastError(g_real, n, out); }
int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out) { return g_real->xCurrentTimeInt64(g_real, out); }

void registerVfs()
{
    // Initialising first makes sqlite3_vfs_find(nullptr) return the default VFS, which every
    // forwarded call then uses.
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);

    // Fields that are not assigned below stay null.
    std::memset(&g_plainMethods, 0, sizeof(g_plainMethods));
    g_plainMethods.iVersion = 3;
    g_plainMethods.xClose = xClose;
    g_plainMethods.xRead = xRead;
    g_plainMethods.xWrite = xWrite;
    g_plainMethods.xTruncate = xTruncate;
    g_plainMethods.xSync = xSync;
    g_plainMethods.xFileSize = xFileSize;
    g_plainMethods.xLock = xLock;
    g_plainMethods.xUnlock = xUnlock;
    g_plainMethods.xCheckReservedLock = xCheckReservedLock;
    g_plainMethods.xFileControl = xFileControl;
    g_plainMethods.xSectorSize = xSectorSize;
    g_plainMethods.xDeviceCharacteristics = xDeviceCharacteristics;
    g_plainMethods.xShmMap = xShmMap;
    g_plainMethods.xShmLock = xShmLock;
    g_plainMethods.xShmBarrier = xShmBarrier;
    g_plainMethods.xShmUnmap = xShmUnmap;
    g_plainMethods.xFetch = xFetch;
    g_plainMethods.xUnfetch = xUnfetch;

    // Version 1: no shared memory (so no WAL) and no xFetch (so no mmap).
    g_codecMethods = g_plainMethods;
    g_codecMethods.iVersion = 1;
    g_codecMethods.xShmMap = nullptr;
    g_codecMethods.xShmLock = nullptr;
    g_codecMethods.xShmBarrier = nullptr;
    g_codecMethods.xShmUnmap = nullptr;
    g_codecMethods.xFetch = nullptr;
    g_codecMethods.xUnfetch = nullptr;

    std::memset(&g_vfs, 0, sizeof(g_vfs));
    g_vfs.iVersion = 2;
    // Leaves room for CodecFile and FileImpl ahead of the real file's own bytes.
    g_vfs.szOsFile = int(RealOffset) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "mirevo-codec";
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // Registered without becoming the default, so only connections that name this VFS use it.
    sqlite3_vfs_register(&g_vfs, 0);
}

} // namespace

const char *CodecVfs::name()
{
    // call_once registers the VFS exactly once, even when several threads ask at the same moment.
    std::call_once(g_once, registerVfs);
    return g_vfs.zName;
}

CodecVfs::OpenScope::OpenScope(std::shared_ptr<const PageCipher> cipher)
{
    // Makes sure the VFS is registered before any open names it.
    name();
    // Offers the cipher to the next main-database open on this thread and resets t_consumed, so
    // the new scope's first open can take it.
    t_pending = new std::shared_ptr<const PageCipher>(std::move(cipher));
    t_consumed = false;
}

CodecVfs::OpenScope::~OpenScope()
{
    // Ending the scope withdraws the offer. A database already opened keeps its own shared copy
    // through CodecState.
    delete t_pending;
    t_pending = nullptr;
    t_consumed = false;
}

// True once a main-database open on this thread has taken the cipher since the scope began.
bool CodecVfs::OpenScope::consumed() const { return t_consumed; }

} // namespace mirevo
