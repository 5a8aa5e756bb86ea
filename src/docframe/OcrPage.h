#pragma once
#include <QString>
#include <QWidget>

#include <functional>

namespace mirevo {

class TQWDocFrm;

// The OCR page that the File page's OCR toggle lays over the page's
// content panel. The frame knows only this face; the page itself is made
// by the factory set with TQWDocFrm::SetOcrPageFactory. Without a factory
// the OCR toggle stays hidden.
class OcrPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~OcrPage() override;

    virtual void ScanOcrImage() = 0;
    virtual void OpenOcrImage() = 0;
    virtual void DeskewOcrImage() = 0;
    virtual void SetPanMode() = 0;
    virtual void StartRegionMode() = 0;
    virtual void SetSelectMode() = 0;
    virtual void SelectAllRegions() = 0;
    virtual void ClearOcrRegions() = 0;
    // Recognises the marked regions into the compose text.
    virtual void ProcessOcr() = 0;
    // Region files (*.QWRgn); false with a message for the user on failure.
    virtual bool LoadRegionFile(const QString &path, QString &error) = 0;
    virtual bool SaveRegionFile(const QString &path, QString &error) = 0;
    // A scan, a straightening or a recognition is running: the buttons
    // wait (releasing the OCR toggle still stops it).
    virtual bool Busy() const { return false; }

signals:
    void BusyChanged(bool busy);
};

using OcrPageFactory = std::function<OcrPage *(TQWDocFrm &frame, QWidget *parent)>;

} // namespace mirevo
