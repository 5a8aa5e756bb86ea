#pragma once
#include "docframe/docdb/DocumentFileWriter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace mirevo {

// One picture address found in a document: the source of an IMG element,
// or the address inside the url() of a background image.
struct PictureRef {
    enum Kind { Picture, Background };
    Kind kind = Picture;
    QString address;
    // Writes a new address back where it was found (for a background the
    // bare address; the caller wraps it in url()).
    std::function<void(const QString &)> setAddress;
};

struct PictureSources {
    // The document file the editors are served from (the frame's source
    // file before the save); internal addresses are read from it.
    QString sourceFile;
    // Stand-in for "res:" addresses; empty: the shared data folder's
    // placeholder.jpg.
    QString placeholderPath;
};

// The pictures a save stores, worked out before anything is written: each
// distinct picture gets one resource row (pictures first, then background
// pictures, in the order found) and every address naming it a new internal
// address. Addresses are rewritten only by apply(), and revert() puts the
// old ones back when the write fails.
//   - internal addresses: the row is read from the source file; one that
//     isn't there is reported and pointed at row 0, which names no picture;
//   - data: addresses: decoded and embedded when they hold a picture;
//   - file: addresses and absolute paths: embedded only when the program
//     made or the user chose the file (LocalPictureRegistry) and it is a
//     picture; a missing one is reported; any other stays as it is, unread;
//   - "res:" addresses: the placeholder picture;
//   - everything else (http, https, relative) stays as it is.
class PicturePlan {
public:
    static PicturePlan make(const QList<PictureRef> &refs, const PictureSources &sources);

    const QList<DocResource> &resources() const { return m_resources; }
    const QStringList &problems() const { return m_problems; }
    // More rows than the background offset lets the file address.
    bool tooMany() const { return m_resources.size() > MaxPictureRowCount; }
    static constexpr int MaxPictureRowCount = 1999;

    void apply();
    void revert();

private:
    struct Change {
        std::function<void(const QString &)> set;
        QString oldAddress;
        QString newAddress;
    };
    QList<DocResource> m_resources;
    QStringList m_problems;
    QList<Change> m_changes;
    bool m_applied = false;
};

// The extension (with its dot) that fits a picture's bytes: ".jpg",
// ".png", ".gif", ...; empty when the bytes are no picture Qt can read.
QString PictureExtension(const QByteArray &bytes);

} // namespace mirevo
