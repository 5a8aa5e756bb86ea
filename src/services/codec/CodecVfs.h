#pragma once
#include "services/codec/PageCipher.h"

#include <memory>

namespace mirevo {

// A SQLite VFS that sits over the default one and enciphers every page of a
// keyed database on its way to the file and to the rollback journal, and
// deciphers it on the way back. Files opened without a key pass through.
//
// Enciphered files expose no memory-mapped I/O (so mmap_size cannot bypass
// the transform) and no WAL: such a database stays in rollback-journal mode.
class CodecVfs {
public:
    // Registers the VFS on first use (not as the default) and returns its name.
    static const char *name();

    // While a scope lives, the next main database that this thread opens
    // through the VFS takes its key. The key is thus given at open and stays
    // with the connection for its life.
    class OpenScope {
    public:
        explicit OpenScope(std::shared_ptr<const PageCipher> cipher);
        ~OpenScope();
        OpenScope(const OpenScope &) = delete;
        OpenScope &operator=(const OpenScope &) = delete;
        // True once a main database took the key.
        bool consumed() const;
    };
};

} // namespace mirevo
