#pragma once
#include "docframe/docdb/BookmarkCodec.h"
#include "docframe/docdb/PageTemplateCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace mirevo {

// The properties row, as the File page shows it.
struct DocumentProperties {
    QString author;   // authortxt
    QString company;  // Companytxt
    QString version;  // versiontxt
    QString docTitle; // titletxt
    QString summary;  // summarytxt
    QString keyword;  // keywordstxt
    int curView = 3;  // page on view when saved: 0 File, 1 Plan, 2 Research, 3 Compose, 4 Layout
    bool isRtl = false;
    // When the document was first saved, as a time stamp of the file
    // (column "created", added to files that have one); empty when unknown.
    // Every save writes a new file, so the file's own times can't tell it.
    QString created;

    bool operator==(const DocumentProperties &) const = default;
};

// The stored form of a stream, carried from a read to the next save. It
// adds nothing to the content, so two contents never differ by it.
struct StoredStream {
    QByteArray bytes;
    bool operator==(const StoredStream &) const { return true; }
};

// Everything a document file holds apart from its pictures and attachments.
struct DocumentContent {
    // Docstreams 1 to 6 as stored: "<HTML>" + inner HTML of the root + "</HTML>"
    // of the compose, layout, top, bottom, left and right margin documents.
    std::array<QString, 6> editorHtml;
    QString topMarginNote;    // 7
    QString bottomMarginNote; // 8
    QString rightMarginNote;  // 9
    QString leftMarginNote;   // 10
    LayoutPage pageTemplate = DefaultLayoutPage(); // 11
    QList<Bookmark> bookmarks;                     // 12, 13
    int outlineCount = 0;                          // 14 (written only)
    // 16: the eleven research browser addresses. The reader leaves this
    // empty when the file names none (five lines or fewer).
    QStringList researchAddresses;
    // 16 as read (null when not read from a file): written back unchanged
    // while researchAddresses is what the reader made of it.
    StoredStream researchStream;
    // 17: the document password, empty for none. The file holds
    // EncryptText of its UTF-8 bytes (Base64).
    QString documentPassword;
    QString reservedText18; // 18
    QString reservedText19; // 19
    QString planData;       // 20
    DocumentProperties properties;

    bool operator==(const DocumentContent &) const = default;
};

} // namespace mirevo
