// Fuzz entry point for the ZIP entry reader and the package XML reader: the
// input is read as an archive whose entries are extracted and parsed, and
// as an XML file on its own.
#include "services/zip/TOxtParser.h"
#include "services/zip/TZipRead.h"

#include <cstddef>
#include <cstdint>

namespace {

void walk(const QByteArray &xml)
{
    mirevo::TOxtParser parser(xml);
    QList<mirevo::TOxtNode *> values;
    parser.Root()->FindNodes(QStringLiteral("value"), values);
    for (const mirevo::TOxtNode *v : values) {
        (void)v->NodeText();
        if (v->Parent())
            (void)v->Parent()->AttributeValue(QStringLiteral("oor:name"));
    }
    if (const mirevo::TOxtNode *n = parser.Root()->FindNode(QStringLiteral("name")))
        (void)n->AttributeValue(QStringLiteral("lang"));
    if (parser.Root()->ChildCount() > 0)
        (void)parser.Root()->Child(0)->NodeName();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        mirevo::TZipRead zip(bytes);
        for (int i = 0; i < zip.Count(); ++i) {
            bool ok = false;
            const QByteArray content = zip.ExtractEntry(i, &ok);
            if (ok && zip.EntryAt(i).name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
                walk(content);
        }
        (void)zip.FindEntry(QStringLiteral("dictionaries.xcu"));
    }
    walk(bytes);
    return 0;
}
