#pragma once
#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace mirevo {

// Rectypes of the twenty docstreams of a document database.
namespace DocStream {
inline constexpr int Compose = 1;
inline constexpr int Layout = 2;
inline constexpr int TopMargin = 3;
inline constexpr int BottomMargin = 4;
inline constexpr int LeftMargin = 5;
inline constexpr int RightMargin = 6;
inline constexpr int TopMarginNote = 7;
inline constexpr int BottomMarginNote = 8;
inline constexpr int RightMarginNote = 9;
inline constexpr int LeftMarginNote = 10;
inline constexpr int PageTemplate = 11;
inline constexpr int BookmarkCount = 12;
inline constexpr int Bookmarks = 13;
inline constexpr int OutlineCount = 14;
inline constexpr int Unused15 = 15;
inline constexpr int ResearchAddresses = 16;
inline constexpr int Password = 17;
inline constexpr int Reserved18 = 18;
inline constexpr int Reserved19 = 19;
inline constexpr int PlanData = 20;
inline constexpr int Count = 20;

// Rectypes 11 to 16 hold blobs, the others text.
inline constexpr bool isBlob(int rectype) { return rectype >= 11 && rectype <= 16; }
} // namespace DocStream

// Rectypes of the resources table.
namespace ResourceType {
inline constexpr int Picture = 1;
inline constexpr int Background = 2;
inline constexpr int BinderFile = 3;
} // namespace ResourceType

// Background pictures are addressed by row id + this offset, so picture
// rows (rectype 1) must stay below it.
inline constexpr int BackgroundAddressOffset = 2000;
inline constexpr int MaxPictureRows = BackgroundAddressOffset - 1;

// properties.generator and the curview values.
inline constexpr const char *GeneratorWithThumbnail = "Ondrel version BD";
inline constexpr const char *GeneratorPlain = "Ondrel version 2011";

// The file is not a readable document database. what() is the message
// the frame shows ("Corrupt file"); detail() says what was wrong.
class DocFileError : public std::runtime_error {
public:
    explicit DocFileError(const QString &message, const QString &detail = QString());
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};

inline constexpr const char *CorruptFileMessage = "Corrupt file";
// A file whose last change was cut short (a hot journal) and can't be put
// back where it lies.
inline constexpr const char *UnfinishedChangeMessage =
    "A change to this file was cut short; it can be opened once it can be repaired where it lies "
    "(its folder writable, no other program writing it)";

// Time stamps in the file: local time "yyyy-MM-ddTHH:mm", no seconds.
QString DocTimeStamp(const QDateTime &localTime = QDateTime::currentDateTime());

// The schema of the empty document database (plate.dat).
QString PlateSchemaSql();

// <shared data folder>plate.dat
QString PlateDatPath();

// The blank templates: CommonDocsFolder + "Blank Documents/Left to
// Right.QWPlate" (or "Right to Left.QWPlate"), CommonDocsFolder being the
// shared data folder's "Templates/".
QString BlankTemplatePath(bool rightToLeft);
QString BlankTemplateFolderName();
QString BlankTemplateFileName(bool rightToLeft);

} // namespace mirevo
