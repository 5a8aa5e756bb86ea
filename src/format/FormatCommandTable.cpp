/*
 * Holds the fixed table of command codes with their kinds, a code-to-kind lookup, and the undo
 * caption of each kind. FormatCommandCodes hands out the array itself, in order, for command
 * registration. FormatCommandKindOf goes through a hash built once from the same array, so both
 * always agree. IsFontCommandCode compares against three literal codes and does not consult the
 * table.
 */
#include "format/FormatCommandTable.h"

#include <QHash>

namespace mirevo {

namespace {

// Adding an entry here makes it a registered command of the layout view and a known kind; entries
// are grouped by kind in the order the header promises.
constexpr FormatCommandCode kCodes[] = {
    {"xilsob", KindText},
    {"xilsoi", KindText},
    {"xilsou", KindText},
    {"xilsos", KindText},
    {"xilsoo", KindText},
    {"xilsosup", KindText},
    {"xilsosub", KindText},
    {"xilsofn", KindText},
    {"xilsofs", KindText},
    {"xilsofc", KindText},
    {"xilsoletspace", KindText},
    {"xoaleft", KindBlock},
    {"xoacenter", KindBlock},
    {"xoaright", KindBlock},
    {"xoajust", KindBlock},
    {"xoalrtb", KindBlock},
    {"xoarltb", KindBlock},
    {"xoatbrl", KindBlock},
    {"xoabtrl", KindBlock},
    {"xoatop", KindBlock},
    {"xoamid", KindBlock},
    {"xoabot", KindBlock},
    {"xoabase", KindBlock},
    {"xoawordspace", KindBlock},
    {"xoalinespace", KindBlock},
    {"xoabeforepara", KindBlock},
    {"xoaafterpara", KindBlock},
    {"xoaleftindent", KindBlock},
    {"xoarightindent", KindBlock},
    {"xoafirstline", KindBlock},
    {"xosstatic", KindBlock},
    {"xosrelative", KindBlock},
    {"xosabsolute", KindBlock},
    {"xostop", KindBlock},
    {"xosleft", KindBlock},
    {"xoswidth", KindBlock},
    {"xosheight", KindBlock},
    {"xoszorder", KindBlock},
    {"xosflnone", KindBlock},
    {"xosflleft", KindBlock},
    {"xosflright", KindBlock},
    {"xosclnone", KindBlock},
    {"xosclleft", KindBlock},
    {"xosclright", KindBlock},
    {"xosclboth", KindBlock},
    {"xobabstyle", KindBlock},
    {"xoblbstyle", KindBlock},
    {"xobrbstyle", KindBlock},
    {"xobtbstyle", KindBlock},
    {"xobbbstyle", KindBlock},
    {"xobabwidth", KindBlock},
    {"xoblbwidth", KindBlock},
    {"xobrbwidth", KindBlock},
    {"xobtbwidth", KindBlock},
    {"xobbbwidth", KindBlock},
    {"xobabcolor", KindBlock},
    {"xoblbcolor", KindBlock},
    {"xobrbcolor", KindBlock},
    {"xobtbcolor", KindBlock},
    {"xobbbcolor", KindBlock},
    {"xobabmargin", KindBlock},
    {"xoblbmargin", KindBlock},
    {"xobrbmargin", KindBlock},
    {"xobtbmargin", KindBlock},
    {"xobbbmargin", KindBlock},
    {"xobgcolor", KindBlock},
    {"xobgpic", KindBlock},
    {"xobgalpha", KindBlock},
    {"xollistindent", KindList},
    {"xollistitemspace", KindList},
    {"xollistbulletgap", KindList},
    {"xollistbulletfontsize", KindList},
    {"xollistbulletcolor", KindList},
    {"xopwidth", KindPicture},
    {"xopheight", KindPicture},
    {"xoptransparency", KindPicture},
    {"xopgrayscale", KindPicture},
    {"xopmirror", KindPicture},
    {"xoprotate", KindPicture},
    {"xotablerowheight", KindTable},
    {"xotablecolwidth", KindTable},
    {"xotablefittobox", KindTable},
};

const QHash<QString, int> &kindsByCode()
{
    // A function-local static, built from kCodes on the first lookup only; C++ guarantees its
    // one-time initialisation even across threads.
    static const QHash<QString, int> kinds = [] {
        QHash<QString, int> h;
        for (const FormatCommandCode &c : kCodes)
            h.insert(QString::fromLatin1(c.code), c.kind);
        return h;
    }();
    return kinds;
}

} // namespace

std::span<const FormatCommandCode> FormatCommandCodes()
{
    return kCodes;
}

int FormatCommandKindOf(QStringView code)
{
    // Each lookup copies the view into a QString for the hash; codes not in the table give -1.
    return kindsByCode().value(code.toString(), -1);
}

bool IsFontCommandCode(QStringView code)
{
    // These literals must match table entries to mean anything, as the table is not read here.
    return code == u"xilsofn" || code == u"xilsofs" || code == u"xilsofc";
}

QString FormatUndoCaption(int kind)
{
    // Any kind outside 0..4 gives an empty caption, which ApplyFormatChange takes as "no command
    // to apply".
    switch (kind) {
    case KindText:
        return QStringLiteral("Text Format");
    case KindBlock:
        return QStringLiteral("Layout Change");
    case KindList:
        return QStringLiteral("List Layout");
    case KindPicture:
        return QStringLiteral("Picture Layout");
    case KindTable:
        return QStringLiteral("Table Layout");
    default:
        return {};
    }
}

} // namespace mirevo
