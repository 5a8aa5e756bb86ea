// Fuzz entry point of the CSS reader: a style sheet, its rules' object
// model, a declaration list and selectors. What a declaration block writes
// must read back to the same text.
#include "engine/css/CssParser.h"
#include "engine/css/CssProperties.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/CssValues.h"
#include "engine/css/Selector.h"
#include "engine/css/StyleSheet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace mirevo::engine;

// Each input goes through three stages in turn: a style sheet round trip, a declaration-block
// round trip, and value and selector helpers fed the raw text. An unstable round trip aborts, so
// the fuzzer keeps the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Inputs over 64 KiB are skipped and count as passing.
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    StyleSheet sheet;
    sheet.setCssText(text);
    const QString written = sheet.cssText();
    StyleSheet reread;
    reread.setCssText(written);
    // The second write is compared with the first, not with the input, because the first read may
    // drop or reorder text it rejects. After that, writing must be a fixed point.
    if (reread.cssText() != written) {
        std::fprintf(stderr, "sheet text not stable:\n%s\n---\n%s\n", qPrintable(written),
                     qPrintable(reread.cssText()));
        std::abort();
    }
    // Rules are changed only after the comparison, so the setProperty writes cannot affect the
    // checked text.
    for (StyleRule *rule : sheet.rules()) {
        (void)rule->selector().specificity();
        (void)rule->style()->getPropertyValue(u"marginTop");
        rule->style()->setProperty(u"backgroundImage", QStringLiteral("url('a.png')"));
    }

    CssStyleDeclaration decl;
    // The same input is also read as a bare declaration list, without selectors or braces.
    decl.setCssText(text);
    const QString once = decl.cssText();
    CssStyleDeclaration again;
    again.setCssText(once);
    if (again.cssText() != once) {
        std::fprintf(stderr, "declaration text not stable:\n%s\n---\n%s\n", qPrintable(once),
                     qPrintable(again.cssText()));
        std::abort();
    }
    for (const CssDeclaration &d : decl.declarations()) {
        std::vector<std::pair<int, QString>> parts;
        // Only shorthands are expanded. The longhand pairs collected in parts are thrown away.
        if (CssProperties::isShorthand(d.property))
            CssProperties::expand(d.property, d.value, parts);
        CssLength len;
        (void)CssValues::parseLength(d.value, 16, len);
        QColor c;
        (void)CssValues::parseColor(d.value, c);
        (void)CssValues::urlOf(d.value);
    }
    (void)Selector::parse(text.left(500)).isValid();
    (void)CssParser::splitSelectorGroup(text.left(500));
    return 0;
}
