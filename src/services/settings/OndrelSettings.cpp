/*
 * Maps the settings record's fields to rows of the settings table, keyed by numeric id. kindOf and
 * rangeOf decide which text is valid for an id, and the three field accessors locate its member.
 * storedValue and setFromStored use the accessors to turn a field into text and back. LoadSettings
 * feeds every row through setFromStored, and WriteSetting validates before it updates or inserts
 * one row. HostSettings is the single process-wide record.
 */
#include "services/settings/OndrelSettings.h"

#include "services/SqliteDb.h"
#include "services/settings/SettingsDatabase.h"

#include <QRegularExpression>

#include <type_traits>

namespace mirevo {

namespace {

// Flag is "0"/"1", Number is decimal within a range, Hex6 is a colour, Hex8 is a layout
// identifier, and Text is any text.
enum class Kind { Flag, Number, Text, Hex6, Hex8 };

Kind kindOf(int id)
{
    switch (id) {
    case SetLtrAutoCorrect:
    case SetRtlAutoCorrect:
    case SetAddSpellingChangesToAutoCorrect: return Kind::Flag;
    case SetRtlFontSize:
    case SetLtrFontSize:
    case SetComposerArea:
    case SetSkinHue:
    case SetSkinSaturation: return Kind::Number;
    case SetComposerBackColor:
    case SetComposerTextColor: return Kind::Hex6;
    case SetRtlKeyboardLayout:
    case SetLtrKeyboardLayout: return Kind::Hex8;
    // Every id not listed, including ids above LastSettingId, is Text.
    default: return Kind::Text;
    }
}

void rangeOf(int id, int &lo, int &hi)
{
    switch (id) {
    case SetRtlFontSize:
    case SetLtrFontSize: lo = MinFontSize; hi = MaxFontSize; break;
    case SetComposerArea: lo = MinComposerArea; hi = MaxComposerArea; break;
    // The default covers hue and saturation; isValidSettingValue calls this only for Number ids.
    default: lo = MinSkinOffset; hi = MaxSkinOffset; break;
    }
}

// The field accessors work on const and mutable records alike.
template <class Rec, class T>
using FieldOf = std::conditional_t<std::is_const_v<Rec>, const T, T>;

// The three accessors cover disjoint ids, so storedValue and setFromStored find a field by trying
// them in turn.
template <class Rec>
FieldOf<Rec, QString> *textField(Rec &s, int id)
{
    switch (id) {
    case SetDefaultSaveFolder: return &s.DefaultSaveFolder;
    case SetRtlKeyboardLayout: return &s.RtlKeyboardLayout;
    case SetLtrKeyboardLayout: return &s.LtrKeyboardLayout;
    case SetSkinName: return &s.SkinName;
    case SetComposerBackColor: return &s.ComposerBackColor;
    case SetComposerTextColor: return &s.ComposerTextColor;
    case SetRtlFontName: return &s.RtlFontName;
    case SetLtrFontName: return &s.LtrFontName;
    case SetMyName: return &s.MyName;
    case SetMyCompany: return &s.MyCompany;
    case SetMyAddress: return &s.MyAddress;
    case SetLtrDictionary: return &s.LtrDictionary;
    case SetRtlDictionary: return &s.RtlDictionary;
    default: return nullptr;
    }
}

template <class Rec>
FieldOf<Rec, int> *numberField(Rec &s, int id)
{
    switch (id) {
    case SetRtlFontSize: return &s.RtlFontSize;
    case SetLtrFontSize: return &s.LtrFontSize;
    case SetComposerArea: return &s.ComposerArea;
    case SetSkinHue: return &s.SkinHue;
    case SetSkinSaturation: return &s.SkinSaturation;
    default: return nullptr;
    }
}

template <class Rec>
FieldOf<Rec, bool> *flagField(Rec &s, int id)
{
    switch (id) {
    case SetLtrAutoCorrect: return &s.LtrAutoCorrect;
    case SetRtlAutoCorrect: return &s.RtlAutoCorrect;
    case SetAddSpellingChangesToAutoCorrect: return &s.AddSpellingChangesToAutoCorrect;
    default: return nullptr;
    }
}

} // namespace

TOndrelSettings &HostSettings()
{
    // A function-local static, created on first call and shared by every caller.
    static TOndrelSettings settings;
    return settings;
}

bool isValidSettingValue(int id, const QString &text)
{
    // Rows above the record's ids belong to other services and hold free text.
    if (id < FirstSettingId)
        return false;
    switch (kindOf(id)) {
    case Kind::Flag: return text == QLatin1String("0") || text == QLatin1String("1");
    case Kind::Number: {
        bool ok = false;
        // Surrounding spaces are allowed. For a font size (4 to 100), " 14" passes, "101" fails
        // the range and "abc" fails the parse.
        const int v = text.trimmed().toInt(&ok);
        int lo = 0, hi = 0;
        rangeOf(id, lo, hi);
        return ok && v >= lo && v <= hi;
    }
    case Kind::Hex6: {
        // The pattern is anchored: "FFFFFF" passes, while "#FFFFFF" and "FFFFFF00" fail. It is
        // compiled once as a static.
        static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{6}$"));
        return re.match(text).hasMatch();
    }
    case Kind::Hex8: {
        static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{8}$"));
        return re.match(text).hasMatch();
    }
    case Kind::Text: return true;
    }
    return false;
}

QString TOndrelSettings::storedValue(int id) const
{
    // An id with no field, such as one above LastSettingId, gives an empty string.
    if (const bool *f = flagField(*this, id))
        return *f ? QStringLiteral("1") : QStringLiteral("0");
    if (const int *n = numberField(*this, id))
        return QString::number(*n);
    if (const QString *t = textField(*this, id))
        return *t;
    return {};
}

bool TOndrelSettings::setFromStored(int id, const QString &text)
{
    if (!isValidSettingValue(id, text))
        return false;
    // Validation has already ensured the number parses. An id above LastSettingId passes
    // validation but has no field, so true is returned and nothing changes.
    if (bool *f = flagField(*this, id))
        *f = text == QLatin1String("1");
    else if (int *n = numberField(*this, id))
        *n = text.trimmed().toInt();
    else if (QString *t = textField(*this, id))
        *t = text;
    return true;
}

void LoadSettings(const QString &settingsFile, TOndrelSettings &settings)
{
    SqliteDatabase db = openSettingsDatabase(settingsFile);
    SqliteStatement rows(db, QStringLiteral("select * from settings;"));
    // Columns are found by name, ignoring case. Columns 0 and 1 are used when no such names exist.
    int nameCol = 0, valueCol = 1;
    for (int c = 0; c < rows.columnCount(); ++c) {
        if (rows.columnName(c).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
            nameCol = c;
        else if (rows.columnName(c).compare(QLatin1String("value"), Qt::CaseInsensitive) == 0)
            valueCol = c;
    }
    while (rows.step()) {
        bool ok = false;
        // Rows whose name is not a number are skipped. A row with a bad value is refused by
        // setFromStored, which keeps the field's current value.
        const int id = rows.text(nameCol).trimmed().toInt(&ok);
        if (ok)
            settings.setFromStored(id, rows.text(valueCol));
    }
}

bool WriteSetting(const QString &settingsFile, int id, const QString &text)
{
    if (!isValidSettingValue(id, text))
        return false;
    SqliteDatabase db = openSettingsDatabase(settingsFile);
    // count() always yields one row, so step returns a row even when nothing matches. When the
    // count is nonzero, rowid belongs to one matching row, and only that row is updated.
    SqliteStatement find(db, QStringLiteral("SELECT count(),rowid FROM settings where name=?;"));
    find.bind(1, id);
    find.step();
    if (find.int64(0) != 0) {
        const qint64 rowid = find.int64(1);
        SqliteStatement update(db, QStringLiteral("update settings set value=? where rowid=?;"));
        update.bind(1, text).bind(2, rowid).exec();
    } else {
        SqliteStatement insert(db, QStringLiteral("insert into settings (name,value) values (?,?);"));
        insert.bind(1, id).bind(2, text).exec();
    }
    return true;
}

} // namespace mirevo
