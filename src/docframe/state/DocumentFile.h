#pragma once
#include "docframe/docdb/BookmarkCodec.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace mirevo {

// The document's language as the language report found it (from the
// keyboard layout in use) and the words the summaries of that language
// leave out.
struct DocumentLanguage {
    QString code = QStringLiteral("en");      // two letters
    QString name = QStringLiteral("english"); // lower case, up to its first blank
    QString iso = QStringLiteral("eng");      // ISO 639-2, three letters
    QStringList summaryWords;                 // summdata/<iso>.sum; empty when none
    bool operator==(const DocumentLanguage &) const = default;
};

// Last address and history flags of one Research view service.
struct BrowserRec {
    QString address;
    bool backEnabled = false;
    bool forwardEnabled = false;
    bool operator==(const BrowserRec &) const = default;
};

// The open document and its file: where it came from and goes to, its
// password, direction and language, and what the file stores beside the
// editors' streams. Written by DocumentLifecycle alone (it opens, saves
// and sets the password); everyone else reads it through
// TQWDocFrm::File() and hears changes through changed().
class DocumentFile : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The document file; empty while the document has none.
    const QString &DocumentPath() const { return m_documentPath; }
    // The recovery file this frame writes (autosave); empty until one.
    const QString &RecoveryPath() const { return m_recoveryPath; }
    // The file the frame was opened from and how: 'e' a document, 'f' a
    // template or recovered file, 'i' the blank template of an import.
    const QString &OpenedPath() const { return m_openedPath; }
    char OpenKind() const { return m_openKind; }
    // The password the next save protects the file with (empty: none).
    const QString &DocumentPassword() const { return m_documentPassword; }
    // Opened, or last written by an autosave (the autosave clock).
    const QDateTime &OpenTime() const { return m_openTime; }
    // The host is closing the frame's tab: nothing more is written.
    bool Closing() const { return m_closing; }
    // The document reads right to left; its language (English until the
    // language report finds another).
    bool IsRtl() const { return m_isRtl; }
    const QString &DocLangCode() const { return m_language.code; }
    const QString &DocLangName() const { return m_language.name; }
    const QString &DocLangIso() const { return m_language.iso; }
    // Words of the language that summaries and word lists leave out
    // (matched without regard to case).
    const QStringList &SummaryData() const { return m_language.summaryWords; }
    const DocumentLanguage &Language() const { return m_language; }

    // Stored with the document beside the editors' streams.
    const QString &TopMarginNote() const { return m_topMarginNote; }
    const QString &BottomMarginNote() const { return m_bottomMarginNote; }
    const QString &LeftMarginNote() const { return m_leftMarginNote; }
    const QString &RightMarginNote() const { return m_rightMarginNote; }
    const QList<Bookmark> &Bookmarks() const { return m_bookmarks; } // at most 10
    const QString &PlanData() const { return m_planData; }
    const std::array<BrowserRec, 11> &ResearchBrowsers() const { return m_researchBrowsers; }
    const QString &ReservedText18() const { return m_reservedText18; }
    const QString &ReservedText19() const { return m_reservedText19; }

signals:
    // Any of the above changed.
    void changed();

private:
    friend class DocumentLifecycle;
    friend struct FrameStateTestAccess;
    template <class T> void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }
    void SetDocumentPath(const QString &v) { set(m_documentPath, v); }
    void SetRecoveryPath(const QString &v) { set(m_recoveryPath, v); }
    void SetOpenedPath(const QString &v) { set(m_openedPath, v); }
    void SetOpenKind(char v) { set(m_openKind, v); }
    void SetDocumentPassword(const QString &v) { set(m_documentPassword, v); }
    void SetOpenTime(const QDateTime &v) { set(m_openTime, v); }
    void SetClosing(bool v) { set(m_closing, v); }
    void SetIsRtl(bool v) { set(m_isRtl, v); }
    void SetDocLangCode(const QString &v)
    {
        DocumentLanguage l = m_language;
        l.code = v;
        set(m_language, l);
    }
    void SetLanguage(const DocumentLanguage &v) { set(m_language, v); }
    void SetTopMarginNote(const QString &v) { set(m_topMarginNote, v); }
    void SetBottomMarginNote(const QString &v) { set(m_bottomMarginNote, v); }
    void SetLeftMarginNote(const QString &v) { set(m_leftMarginNote, v); }
    void SetRightMarginNote(const QString &v) { set(m_rightMarginNote, v); }
    void SetBookmarks(const QList<Bookmark> &v) { set(m_bookmarks, v); }
    void SetPlanData(const QString &v) { set(m_planData, v); }
    void SetResearchBrowsers(const std::array<BrowserRec, 11> &v) { set(m_researchBrowsers, v); }
    void SetReservedText18(const QString &v) { set(m_reservedText18, v); }
    void SetReservedText19(const QString &v) { set(m_reservedText19, v); }

    QString m_documentPath, m_recoveryPath, m_openedPath;
    char m_openKind = 0;
    QString m_documentPassword;
    QDateTime m_openTime;
    bool m_closing = false;
    bool m_isRtl = false;
    DocumentLanguage m_language;
    QString m_topMarginNote, m_bottomMarginNote, m_leftMarginNote, m_rightMarginNote;
    QList<Bookmark> m_bookmarks;
    QString m_planData;
    std::array<BrowserRec, 11> m_researchBrowsers;
    QString m_reservedText18, m_reservedText19;
};

} // namespace mirevo
