#pragma once
#include "docframe/FramePart.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include <QAction>
#include <QButtonGroup>
#include <QToolButton>

#include "docframe/OcrPage.h"
namespace mirevo {

// The File page's OCR toggle and the buttons that drive the OCR page. The
// toggle shows only once the frame has an OCR page factory; while it is
// down the page lies over the File page's content and the buttons call it.
// Installed after the compose editor.
class OcrButtonsPart : public QObject, public FramePart {
    Q_OBJECT
public:
    // Asks for a region file to open (save false) or save to; empty when
    // the user cancels. The default runs the file dialogs.
    using AskFile = std::function<QString(bool save)>;

    static QString RegionFilter();
    // Where the OCR data files are: $TESSDATA_PREFIX, else Debian's folder.
    static QString OcrDataFolder();

    explicit OcrButtonsPart(TQWDocFrm &frame, AskFile askFile = {});
    ~OcrButtonsPart() override;

    void OcrbtnClick(bool down);
    OcrPage *Page() const { return m_page; }
    // The buttons by object name (scanbtn, openpicbtn, ...), in bar order.
    QToolButton *Button(const QString &name) const;
    QAction *OpenRegionAction() const { return m_openRegion; }
    QAction *SaveRegionAction() const { return m_saveRegion; }

    void BeforeDestruction() override;

private:
    void factoryChanged();
    void release();
    void setButtonsShown(bool shown);
    // While the page works, its buttons wait.
    void pageBusy(bool busy);
    void regionFile(bool save);

    AskFile m_askFile;
    QPointer<OcrPage> m_page;
    QList<QAction *> m_barItems; // the buttons and separators on the bar
    QList<QPointer<QToolButton>> m_buttons;
    QPointer<QAction> m_openRegion, m_saveRegion;
    QButtonGroup *m_modes = nullptr;
    bool m_wired = false;
};

} // namespace mirevo
