#pragma once
#include <QString>
#include <QStringList>

namespace mirevo {

// A named block of text lines kept in the program's resources (the blocks
// live in src/services/adstorage/<name>.txt, listed in adstorage.qrc).
// Lines are compared with case: two lines that differ only in case are
// different entries.
class TADStorage {
public:
    TADStorage() = default;
    // Loads the block <name> from the resources; an unknown name gives
    // an empty list.
    explicit TADStorage(const QString &name);

    const QStringList &Strings() const { return m_lines; }
    // Copies the given lines; the storage keeps its own list.
    void setStrings(const QStringList &lines) { m_lines = lines; }

    // The lines joined, each ended by CR LF.
    QString text() const;
    int indexOf(const QString &line) const;
    bool contains(const QString &line) const { return indexOf(line) >= 0; }

    // Resource path of a block: ":/adstorage/<name>.txt".
    static QString resourcePath(const QString &name);
    // The lines of a block (a UTF-8 file); *found tells whether it exists.
    static QStringList loadBlock(const QString &name, bool *found = nullptr);

protected:
    QStringList m_lines;
};

// The same for wide text, with lines compared without regard to case (as a
// wide string list does by default). Can also be filled from a file.
class TADStorageUnicode {
public:
    TADStorageUnicode() = default;
    explicit TADStorageUnicode(const QString &name);

    const QStringList &Strings() const { return m_lines; }
    void setStrings(const QStringList &lines) { m_lines = lines; }

    QString text() const;
    int indexOf(const QString &line) const;
    bool contains(const QString &line) const { return indexOf(line) >= 0; }

    // Replaces the lines by those of a text file: a byte-order mark selects
    // UTF-16 (either order) or UTF-8; without one the text is UTF-8 when it
    // is valid UTF-8, else Windows-1252. False when the file can't be read.
    bool loadFromFile(const QString &path);

private:
    QStringList m_lines;
};

// Splits a text into lines at CR LF, LF or CR; a final line break does not
// start another line.
QStringList SplitTextLines(const QString &text);

} // namespace mirevo
