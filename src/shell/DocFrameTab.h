#pragma once
#include "docframe/TQWDocFrm.h"
#include "shell/DocumentTabs.h"

#include <QObject>
#include <QPointer>

namespace mirevo {

// A document frame in a host tab: what the tabs ask of it goes to the
// frame's lifecycle; its requests (open a file in a new tab, close this tab,
// a document was saved) go to the host. Lives as long as its frame.
class DocFrameTab : public QObject, public DocumentTab {
    Q_OBJECT
public:
    explicit DocFrameTab(TQWDocFrm *frame);

    QWidget *widget() const override;
    bool OpenDocument(const QString &path, char kind, bool recovered) override;
    bool openedBlankInstead() const override;
    void ImportFile(const QString &path) override;
    QString DocumentPath() const override;
    QStringList documentFiles() const override;
    QString documentTitle() const override;
    bool isModified() const override;
    void prepareClose() override;
    DocumentSaveResult save() override;
    void RemoveFromRecoveryList() override;

    TQWDocFrm *frame() const { return m_frame; }

    // A complete frame, invisible and on the Compose page, in its tab form.
    static DocumentTab *Make();

private:
    QPointer<TQWDocFrm> m_frame;
};

} // namespace mirevo
