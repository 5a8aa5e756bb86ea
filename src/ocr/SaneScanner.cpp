/*
 * Lists SANE scanners and scans one page from a chosen device into a QImage. Each public call
 * takes a process-wide lock and opens and closes its own SANE session, so calls from different
 * threads run one at a time. ScanPage asks the device for black and white, 300 dpi and an 8.5 by
 * 11.7 inch frame where it has those options, then reads frames until the last one or the third.
 * pictureOf turns those frames into an image, and ScanPage stamps it with the resolution the
 * device reports.
 */
#include "ocr/SaneScanner.h"

#include <QCoreApplication>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace mirevo {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("SaneScanner", text); }

// SANE keeps process-wide state between sane_init and sane_exit.
std::mutex &saneLock()
{
    // A function-local static is built once, on first use, even when several threads get there
    // together.
    static std::mutex lock;
    return lock;
}

// Ties sane_exit to scope, calling it only when sane_init succeeded, so every early return ends
// the session.
struct SaneSession {
    SANE_Status status;
    SaneSession()
    {
        SANE_Int version = 0;
        status = sane_init(&version, nullptr);
    }
    ~SaneSession()
    {
        if (status == SANE_STATUS_GOOD)
            sane_exit();
    }
};

// Closes the device on every return path of ScanPage; h must be null when sane_open failed.
struct DeviceHandle {
    SANE_Handle h = nullptr;
    ~DeviceHandle()
    {
        if (h)
            sane_close(h);
    }
};

QString statusText(SANE_Status s) { return QString::fromLocal8Bit(sane_strstatus(s)); }

int findOption(SANE_Handle h, const char *name, const SANE_Option_Descriptor **found)
{
    SANE_Int count = 0;
    // Option 0 holds the number of options, counting itself, so the search starts at 1.
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        if (d && d->name && std::strcmp(d->name, name) == 0) {
            // An option that is found but inactive or not settable counts as absent, so the
            // setters leave it alone.
            if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
                return -1;
            *found = d;
            return i;
        }
    }
    return -1;
}

// A number option set to the allowed value nearest to value (in the
// option's own unit).
void setNumber(SANE_Handle h, const char *name, double value)
{
    const SANE_Option_Descriptor *d = nullptr;
    const int i = findOption(h, name, &d);
    // Only single-word numeric options are handled; arrays and other types stay as the device has
    // them.
    if (i < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size != sizeof(SANE_Word))
        return;
    const bool fixed = d->type == SANE_TYPE_FIXED;
    // Fixed options hold a 16.16 fixed-point word; SANE_FIX and SANE_UNFIX convert to and from
    // double.
    auto toWord = [fixed](double v) { return fixed ? SANE_FIX(v) : SANE_Word(std::lround(v)); };
    auto toValue = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    SANE_Word word = toWord(value);
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const SANE_Range *r = d->constraint.range;
        // The value is clamped first, then rounded down to a step from min: a range of 50 to 600
        // with quant 25 turns 310 into 50 + 10 * 25 = 300.
        word = std::clamp(word, r->min, r->max);
        if (r->quant > 0)
            word = r->min + (word - r->min) / r->quant * r->quant;
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        const SANE_Word *list = d->constraint.word_list;
        // A negative best marks no candidate yet, so the first entry is always taken. list[0] is
        // the count and the entries follow from 1. With a list of 75, 150, 300 and 600, asking for
        // 400 picks 300 (gap 100) over 600 (gap 200).
        double best = -1;
        for (int k = 1; k <= list[0]; ++k) {
            const double gap = std::abs(toValue(list[k]) - value);
            if (best < 0 || gap < best) {
                best = gap;
                word = list[k];
            }
        }
    }
    // Whatever value the device settles on is read back later through getNumber for the
    // resolution.
    sane_control_option(h, i, SANE_ACTION_SET_VALUE, &word, nullptr);
}

double getNumber(SANE_Handle h, const char *name, double otherwise)
{
    const SANE_Option_Descriptor *d = nullptr;
    const int i = findOption(h, name, &d);
    if (i < 0 || d->size != sizeof(SANE_Word))
        return otherwise;
    SANE_Word word = 0;
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
        return otherwise;
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

void setDepthOne(SANE_Handle h)
{
    const SANE_Option_Descriptor *d = nullptr;
    const int i = findOption(h, SANE_NAME_BIT_DEPTH, &d);
    // Only an integer word list that offers 1 leads to a change; otherwise the depth stays as the
    // device has it.
    if (i < 0 || d->type != SANE_TYPE_INT || d->constraint_type != SANE_CONSTRAINT_WORD_LIST || !d->constraint.word_list)
        return;
    for (int k = 1; k <= d->constraint.word_list[0]; ++k)
        if (d->constraint.word_list[k] == 1) {
            SANE_Word one = 1;
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, &one, nullptr);
            return;
        }
}

// Black and white: the lineart mode, else the nearest the device offers.
void setBlackAndWhite(SANE_Handle h)
{
    const SANE_Option_Descriptor *d = nullptr;
    const int i = findOption(h, SANE_NAME_SCAN_MODE, &d);
    if (i < 0 || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return;
    QStringList modes;
    for (const SANE_String_Const *m = d->constraint.string_list; m && *m; ++m)
        modes << QString::fromLatin1(*m);
    QString pick;
    bool blackAndWhite = false;
    // The words are tried in this order, and the first word found in any mode name wins: a device
    // listing Gray and Lineart gets Lineart.
    for (const char *want : {"lineart", "binary", "black", "gray", "grey"}) {
        for (const QString &m : modes)
            if (m.contains(QLatin1String(want), Qt::CaseInsensitive)) {
                pick = m;
                break;
            }
        if (!pick.isEmpty()) {
            // A pick whose name contains gr, as gray or grey do, is marked as not black and white.
            blackAndWhite = !pick.contains(QLatin1String("gr"), Qt::CaseInsensitive);
            break;
        }
    }
    if (pick.isEmpty())
        return;
    // The buffer is zero-filled and at least the option's declared size, so the device gets a
    // terminated string in a buffer of the length it expects.
    std::vector<char> value(size_t(std::max<SANE_Int>(d->size, SANE_Int(pick.size() + 1))), 0);
    std::memcpy(value.data(), pick.toLatin1().constData(), size_t(pick.size()));
    sane_control_option(h, i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
    // Some devices give black and white as grey of one bit.
    if (!blackAndWhite)
        setDepthOne(h);
}

// The frame in the unit of the geometry options.
void setFrame(SANE_Handle h, double dpi)
{
    const SANE_Option_Descriptor *d = nullptr;
    if (findOption(h, SANE_NAME_SCAN_BR_X, &d) < 0)
        return;
    // Millimetre geometry uses 25.4 per inch, pixel geometry the scan resolution. In millimetres
    // the bottom-right corner asked for is 215.9 by 297.18, which setNumber then fits to the
    // device's range.
    const double perInch = d->unit == SANE_UNIT_PIXEL ? dpi : 25.4;
    setNumber(h, SANE_NAME_SCAN_TL_X, 0.0);
    setNumber(h, SANE_NAME_SCAN_TL_Y, 0.0);
    setNumber(h, SANE_NAME_SCAN_BR_X, 8.5 * perInch);
    setNumber(h, SANE_NAME_SCAN_BR_Y, 11.7 * perInch);
}

struct Frame {
    SANE_Parameters p{};
    QByteArray data;
};

QImage pictureOf(const std::vector<Frame> &frames, QString *why)
{
    // The last frame supplies the size and format; for three-pass colour, every pass is taken to
    // have those same parameters.
    const Frame &f = frames.back();
    const SANE_Parameters &p = f.p;
    const int width = p.pixels_per_line;
    const int bpl = p.bytes_per_line;
    if (width <= 0 || bpl <= 0) {
        *why = tr("the scanner sent an empty picture");
        return {};
    }
    // The height comes from the bytes received, not from the parameters, since the device may not
    // know its line count in advance; a partial last line is dropped.
    const int lines = int(f.data.size() / bpl);
    if (lines <= 0) {
        *why = tr("the scanner sent an empty picture");
        return {};
    }
    auto row = [&](const Frame &fr, int y) { return reinterpret_cast<const uchar *>(fr.data.constData()) + size_t(y) * bpl; };
    QImage img;
    if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        // SANE's black and white: a set bit is black.
        img = QImage(width, lines, QImage::Format_Mono);
        // Index 0 is white and index 1 is black, matching SANE's one-bit meaning.
        img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < lines; ++y)
            std::memcpy(img.scanLine(y), row(f, y), size_t(std::min(bpl, int(img.bytesPerLine()))));
    } else if (p.format == SANE_FRAME_GRAY && p.depth == 8) {
        img = QImage(width, lines, QImage::Format_Grayscale8);
        for (int y = 0; y < lines; ++y)
            std::memcpy(img.scanLine(y), row(f, y), size_t(width));
    } else if (p.format == SANE_FRAME_GRAY && p.depth == 16) {
        img = QImage(width, lines, QImage::Format_Grayscale16);
        for (int y = 0; y < lines; ++y)
            std::memcpy(img.scanLine(y), row(f, y), size_t(width) * 2);
    } else if (p.format == SANE_FRAME_RGB && (p.depth == 8 || p.depth == 16)) {
        img = QImage(width, lines, QImage::Format_RGB32);
        for (int y = 0; y < lines; ++y) {
            QRgb *out = reinterpret_cast<QRgb *>(img.scanLine(y));
            const uchar *in = row(f, y);
            for (int x = 0; x < width; ++x) {
                if (p.depth == 8) {
                    out[x] = qRgb(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
                } else {
                    const quint16 *w = reinterpret_cast<const quint16 *>(in) + 3 * x;
                    // Sixteen-bit samples are cut to eight bits by keeping the high byte.
                    out[x] = qRgb(w[0] >> 8, w[1] >> 8, w[2] >> 8);
                }
            }
        }
    } else if (frames.size() == 3 && p.depth == 8) {
        // Three passes, one colour each.
        img = QImage(width, lines, QImage::Format_RGB32);
        const Frame *rgb[3] = {nullptr, nullptr, nullptr};
        // Each pass goes to the channel of its own format, whatever order the device sent the
        // passes in.
        for (const Frame &fr : frames)
            if (fr.p.format >= SANE_FRAME_RED && fr.p.format <= SANE_FRAME_BLUE)
                rgb[fr.p.format - SANE_FRAME_RED] = &fr;
        if (!rgb[0] || !rgb[1] || !rgb[2]) {
            *why = tr("the scanner sent a picture of a kind this program does not read");
            return {};
        }
        for (int y = 0; y < lines; ++y) {
            QRgb *out = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // Where a colour pass is shorter than the last frame, the missing bytes read as
                // 255.
                auto at = [&](int c) { return qsizetype(y) * bpl + x < rgb[c]->data.size() ? int(row(*rgb[c], y)[x]) : 255; };
                out[x] = qRgb(at(0), at(1), at(2));
            }
        }
    } else {
        *why = tr("the scanner sent a picture of a kind this program does not read");
        return {};
    }
    return img;
}

} // namespace

QList<ScannerDevice> ListScanners(QString *why)
{
    std::lock_guard<std::mutex> hold(saneLock());
    SaneSession sane;
    if (sane.status != SANE_STATUS_GOOD) {
        if (why)
            *why = statusText(sane.status);
        return {};
    }
    const SANE_Device **devices = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    const SANE_Status s = sane_get_devices(&devices, SANE_FALSE);
    if (s != SANE_STATUS_GOOD) {
        if (why)
            *why = statusText(s);
        return {};
    }
    QList<ScannerDevice> out;
    for (const SANE_Device **d = devices; d && *d; ++d) {
        const QString name = QString::fromLocal8Bit((*d)->name);
        QString label = QStringLiteral("%1 %2").arg(QString::fromLocal8Bit((*d)->vendor),
                                                    QString::fromLocal8Bit((*d)->model)).simplified();
        // The label falls back to the device name when vendor and model are both empty.
        out.append({name, label.isEmpty() ? name : label});
    }
    return out;
}

ScanOutcome ScanPage(const QString &device, const std::function<void(int percent)> &progress,
                     const std::atomic_bool &cancel)
{
    ScanOutcome out;
    std::lock_guard<std::mutex> hold(saneLock());
    SaneSession sane;
    if (sane.status != SANE_STATUS_GOOD) {
        out.error = statusText(sane.status);
        return out;
    }
    DeviceHandle dev;
    SANE_Status s = sane_open(device.toLocal8Bit().constData(), &dev.h);
    if (s != SANE_STATUS_GOOD) {
        // dev.h is reset so that DeviceHandle does not close a handle sane_open never gave.
        dev.h = nullptr;
        out.error = statusText(s);
        return out;
    }
    const double dpi = 300;
    setBlackAndWhite(dev.h);
    setNumber(dev.h, SANE_NAME_SCAN_RESOLUTION, dpi);
    setFrame(dev.h, dpi);
    // The resolution is read back because setNumber may have moved 300 to the device's nearest
    // allowed value.
    const double resolution = getNumber(dev.h, SANE_NAME_SCAN_RESOLUTION, dpi);

    std::vector<Frame> frames;
    std::vector<SANE_Byte> buffer(64 * 1024);
    for (;;) {
        s = sane_start(dev.h);
        if (s != SANE_STATUS_GOOD) {
            out.error = statusText(s);
            sane_cancel(dev.h);
            return out;
        }
        Frame frame;
        sane_get_parameters(dev.h, &frame.p);
        // The value is -1 when the device does not know its line count ahead of time, which turns
        // off progress reports for that frame.
        const qint64 expected = frame.p.lines > 0 ? qint64(frame.p.bytes_per_line) * frame.p.lines : -1;
        int lastPercent = -1;
        for (;;) {
            if (cancel.load()) {
                sane_cancel(dev.h);
                out.cancelled = true;
                return out;
            }
            SANE_Int got = 0;
            s = sane_read(dev.h, buffer.data(), SANE_Int(buffer.size()), &got);
            if (s == SANE_STATUS_EOF)
                break;
            if (s != SANE_STATUS_GOOD) {
                if (s == SANE_STATUS_CANCELLED)
                    out.cancelled = true;
                else
                    out.error = statusText(s);
                sane_cancel(dev.h);
                return out;
            }
            frame.data.append(reinterpret_cast<const char *>(buffer.data()), got);
            if (expected > 0 && progress) {
                // Percent is capped at 100 and sent only when it changes: 1,250,000 bytes of an
                // expected 2,500,000 gives 50, reported once.
                const int percent = int(std::min<qint64>(100, frame.data.size() * 100 / expected));
                if (percent != lastPercent)
                    progress(lastPercent = percent);
            }
        }
        const bool last = frame.p.last_frame;
        frames.push_back(std::move(frame));
        // Reading stops after the last frame or after three frames, the most pictureOf can
        // combine.
        if (last || frames.size() >= 3)
            break;
    }
    // After a complete scan, sane_cancel ends the device's job before the handle and the session
    // close.
    sane_cancel(dev.h);
    out.picture = pictureOf(frames, &out.error);
    if (!out.picture.isNull() && resolution > 0) {
        // Dots per inch become dots per metre: 300 / 0.0254 rounds to 11811.
        const int dpm = int(std::lround(resolution / 0.0254));
        out.picture.setDotsPerMeterX(dpm);
        out.picture.setDotsPerMeterY(dpm);
    }
    return out;
}

} // namespace mirevo
