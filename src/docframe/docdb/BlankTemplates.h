#pragma once
#include "docframe/docdb/DocumentContent.h"

namespace mirevo {

// The id of the compose document's STYLE element whose rules show each list
// item's marker (its "bval" attribute) in front of it, indent nested lists
// in both directions and show where a table of contents goes.
inline constexpr QStringView ComposeListSheetId = u"composelistsheet";
// The rules of that element.
QString ComposeListSheetRules();

// The content of the blank left-to-right or right-to-left template: a
// compose document with its text element "qwd_comtmplt", composer sheet
// "mastercomposersheet" and list sheet (ComposeListSheetId), a layout document with the sheets "qwdefaults" and
// "masterlayoutsheet", four margin documents each with "masterlayoutsheet",
// and an A4 page template.
DocumentContent BlankDocumentContent(bool rightToLeft);

// A template of the same shape whose compose text element holds paragraphs
// (HTML) and whose title is title.
DocumentContent TemplateDocumentContent(bool rightToLeft, const QString &title, const QString &paragraphs);

// The text of the layout's default rules (its "qwdefaults" sheet).
QString DefaultLayoutRules();

} // namespace mirevo
