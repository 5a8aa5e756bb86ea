#pragma once
#include "engine/view/ResourceProvider.h"

#include <QHash>
#include <QString>

namespace mirevo {

// The internal document namespace ("http://mirevo.invalid/docstreams/N",
// ".../resources/N.ext") for the views of one document frame. It serves the
// file that its frame last read or wrote, never another frame's: each frame
// owns one provider and hands it to its editors' views.
//
// Streams come as stored, with the charset of the file's text encoding;
// pictures by their row (rectype 1 at N, rectype 2 at N + 2000), the
// extension ignored. A missing stream gives seekerror.htm, a missing picture
// errorimg.png (both from the shared data folder); nothing escapes as an
// exception. The program's placeholder picture
// "res://mirevo.exe/23/placeholder.jpg" comes from the shared data folder. Other hosts are declined and never fetched. A local picture
// ("file:") is served only when the program made it or the user chose it
// (IsEmbeddableLocalPicture); any other comes back empty.
//
// Used on the GUI thread only. Each request opens the file read-only and
// closes it again, so the frame may write another file meanwhile.
class DocNamespaceProvider : public engine::ResourceProvider {
public:
    explicit DocNamespaceProvider(const QString &documentFile = QString());

    QString documentFile() const { return m_documentFile; }
    // After a load or a save: serve path from now on. Drops the cache.
    void setDocumentFile(const QString &path);
    // The served file was written again (after a save, or before a reload):
    // its row numbers may have changed, so nothing cached is kept.
    void dropCache();

    Resource fetch(const QUrl &url) override;

private:
    Resource fetchPicture(const QString &identifier);
    Resource fetchProgramResource(const QUrl &url);
    Resource fetchStream(const QString &identifier);

    QString m_documentFile;
    QHash<QString, Resource> m_pictures; // by identifier number
    qint64 m_cachedBytes = 0;
};

// Start-up loader step: reads the fallback page and picture from the shared
// data folder once. Providers made before it read them on first use.
void RegisterNamespaceHandler();

// The answers for a missing stream and a missing picture.
QByteArray NamespaceErrorPage();
QByteArray NamespaceErrorPicture();

} // namespace mirevo
