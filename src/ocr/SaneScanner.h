#pragma once
#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace mirevo {

// Scanning one page through SANE, the platform's scanner interface. Both
// calls block and may run on any thread; SANE serves one of them at a time
// in the process.

struct ScannerDevice {
    QString name;  // SANE's device name ("test:0")
    QString label; // vendor and model for a chooser
};

// The scanners SANE finds; empty with why when SANE itself fails (no
// scanner at all is not a failure).
QList<ScannerDevice> ListScanners(QString *why);

struct ScanOutcome {
    QImage picture;  // null unless the scan finished
    QString error;   // what went wrong, for the user
    bool cancelled = false;
};

// One page from the device, asked for as black and white (lineart) at 300
// dots per inch over a frame of 8.5 x 11.7 inches from the top-left
// corner, as far as the device has those options and allows those values.
// progress(percent) is called now and then on the calling thread; cancel
// stops the scan.
ScanOutcome ScanPage(const QString &device, const std::function<void(int percent)> &progress,
                     const std::atomic_bool &cancel);

} // namespace mirevo
