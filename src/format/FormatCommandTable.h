#pragma once
// The format command codes and their kinds, shared by the palettes and the
// appliers. A text code is also the `name` attribute of the spans it makes,
// so the codes are stored in documents: never change their spelling.

#include "format/FormatRecord.h"

#include <QString>
#include <QStringView>

#include <span>

namespace mirevo {

struct FormatCommandCode {
    const char *code;
    FormatCommandKind kind;
};

// Every code in table order: text codes, then block, list, picture, table.
std::span<const FormatCommandCode> FormatCommandCodes();

// The kind of `code`; -1 for a text that is no command code.
int FormatCommandKindOf(QStringView code);

// Text codes whose spans the font palette's preview changes in place.
bool IsFontCommandCode(QStringView code);

// Caption of the layout undo step of a command of `kind` ("Text Format",
// "Layout Change", ...); empty for another kind.
QString FormatUndoCaption(int kind);

} // namespace mirevo
