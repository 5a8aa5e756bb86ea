#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace mirevo::engine {

// Answers the addresses a view asks for. Each view has its own provider,
// so the internal document namespace reaches only the views of its own
// document. Nothing else fetches: an address no provider answers is missing.
class ResourceProvider
{
public:
    struct Resource
    {
        bool found = false;
        QByteArray data;
        QString mimeType;  // "text/html", "image/png"...; empty to sniff
    };
    virtual ~ResourceProvider() = default;
    virtual Resource fetch(const QUrl &url) = 0;
};

} // namespace mirevo::engine
