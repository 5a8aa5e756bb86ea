#pragma once
// A document frame with the compose editor, the OCR buttons and the OCR
// page: the page's dialogs answered by the test, its messages collected.
#include "../writing/ListTestFrame.h"

#include "docframe/OcrPage.h"
#include "ocr/LatinOcr.h"
#include "ocr/OcrPictureView.h"
#include "ocr/Tqwfile_ocr.h"
#include "services/Launchers.h"
#include "writing/ocrbuttons/OcrButtonsPart.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace mirevo::test {

struct OcrPageFrame : ListFrame {
    OcrButtonsPart *buttons = nullptr;
    QStringList messages;
    QString nextPicture;                 // what the open dialog answers
    int scannerChoice = 0;               // what the scanner chooser answers
    QList<ScannerDevice> offeredScanners; // what it was offered
    QTemporaryDir userData;

    explicit OcrPageFrame(const QString &compose = QStringLiteral("<p>Before |after</p>"), bool rtl = false)
        : ListFrame(compose, rtl)
    {
        UserDataFolder = userData.path() + u'/';
        QFile marker(UserDataFolder + QStringLiteral("ocr.mrk"));
        marker.open(QIODevice::WriteOnly); // no first-visit tip
        buttons = &frame.AddPart<OcrButtonsPart>([](bool) { return QString(); });
        frame.SetOcrPageFactory([this](TQWDocFrm &f, QWidget *parent) {
            Tqwfile_ocr::Hooks hooks;
            hooks.askPicture = [this] { return nextPicture; };
            hooks.chooseScanner = [this](const QList<ScannerDevice> &devices) {
                offeredScanners = devices;
                return scannerChoice;
            };
            return new Tqwfile_ocr(f, parent, hooks);
        });
        QObject::connect(&frame, &TQWDocFrm::DocMessageShown, [this](const QString &line) {
            messages << line.mid(TQWDocFrm::MessageLine(QString()).size());
        });
        frame.resize(1000, 800);
        frame.show();
        frame.ShowPage(TQWDocFrm::PageFile);
        frame.Ocrbtn->setChecked(true);
        messages.clear();
    }
    ~OcrPageFrame()
    {
        frame.Ocrbtn->setChecked(false);
        UserDataFolder.clear();
    }

    Tqwfile_ocr *page() const { return qobject_cast<Tqwfile_ocr *>(buttons->Page()); }
    OcrPictureView *view() const { return page()->ImageEnVect1; }
    QToolButton *button(const char *name) const { return buttons->Button(QString::fromLatin1(name)); }
    // The compose text, line breaks as "\n".
    QString composeText() const
    {
        return frame.ComposeRoot()->innerText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

    // Runs Process OCR and waits for its end; false when it did not end.
    bool processAndWait(int ms = 120000)
    {
        QSignalSpy done(page(), &Tqwfile_ocr::OcrDone);
        button("processocrbtn")->click();
        return !done.isEmpty() || done.wait(ms);
    }
};

// The Latin route's program for one test, then the real one again.
struct LatinProgramForTest {
    explicit LatinProgramForTest(const QString &program) { SetLatinOcrProgram(program); }
    ~LatinProgramForTest() { SetLatinOcrProgram(FindOutsideProgram(QStringLiteral("tesseract"))); }
};

// An executable shell script in dir.
inline QString WriteScript(const ScratchDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.file(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace mirevo::test
