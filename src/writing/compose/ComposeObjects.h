#pragma once
// The frame's operations on objects of the compose document: the picture
// placeholder and its deletion, the table grid (Table button and the
// table-size picker), block kinds (headings, citation, bibliography),
// find, replace and find highlights, the ten bookmarks of the strip beside
// the editor, the margin-notes block and the quick clips with their
// bracketed header fields. Installed with frame.AddPart<ComposeObjects>()
// after the compose editor; other panes reach it with
// frame.Part<ComposeObjects>().
//
// Every operation works on the compose document only and is one undo unit
// of it; those with a caption of their own ("Insert Picture", "Insert
// Table", ...) are also one step of the compose history.
#include "docframe/FramePart.h"
#include "engine/dom/MutationObserver.h"
#include "engine/dom/NodeHandle.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace mirevo {

namespace engine {
class Document;
class HighlightSegment;
class HtmlView;
class MarkupPointer;
class TextFlow;
class TextRange;
} // namespace engine

class BookmarkStrip;
class ComposeEditor;
class SqliteDatabase;
struct Bookmark;
struct TextMatch;

class ComposeObjects : public QObject, public FramePart, private engine::MutationObserver {
    Q_OBJECT
public:
    explicit ComposeObjects(TQWDocFrm &frame);
    ~ComposeObjects() override;

    // ---- find, replace, highlight ----
    // Selects the next occurrence after the current match (from the start
    // when there is none); past the last one it starts once more from the
    // top. report: say "Cannot find the string" when there is none at all.
    void FindNextText(const QString &text, bool wholeWords, bool report);
    // Replaces the current match (only while it is exactly what is
    // selected and still reads the find text) and selects the next.
    void ReplaceCurrentMatch(const QString &findText, const QString &replacement, bool wholeWords, bool report);
    // Every occurrence, as one undo step.
    void ReplaceAllMatches(const QString &findText, const QString &replacement, bool wholeWords);
    // highlight: marks every occurrence (a highlight drawn over the text,
    // never part of the document); otherwise removes every find highlight.
    void HighlightFindMatches(const QString &word, bool wholeWords, bool highlight);
    int FindHighlightCount() const { return int(m_highlights.size()); }

    const QString &LastFindText() const { return m_lastFindText; }
    // A match from the last request is remembered (FindBookmark).
    bool HasFindBookmark() const;
    int ReplaceCount() const { return m_replaceCount; }

    // ---- pictures, tables, block kinds ----
    void ctimgClick();
    // Removes the selected picture with its cover (the IMG alone when it
    // has no cover).
    void DeleteSelectedElement();
    void cttableClick();
    // rows and columns are one more than the table gets (each at least 1).
    void InsertTableGrid(int rowsPlusOne, int columnsPlusOne);
    // The blocks the selection touches become normal paragraphs
    // (headings, citations) or lose the bibliography mark.
    void RemoveHeadingAtCaret();
    // kind 1 to 6 (title, chapter, sub heading 1 and 2, citation,
    // bibliography entry): the blocks the selection touches change kind,
    // keeping their content; nothing happens for an empty selection.
    void ApplyBlockKind(int kind);

    // ---- bookmarks ----
    void sPanel2Click();
    void bkmbtn1Click(int index);
    void ClearAllBookmarks1Click();
    // Buttons and live places from the document file's bookmarks (after
    // each load).
    void RebuildBookmarkButtons();
    int BookmarkCount() const { return int(m_bookmarks.size()); }
    // Bookmarks as the file stores them: numeric positions of the document
    // as saved (without the margin-notes block), clamped into the text.
    QList<Bookmark> BookmarksForFile() const;
    BookmarkStrip *Strip() const { return m_strip; }

    // ---- margin notes ----
    void ctmarginClick();
    // The margin-notes block is in the compose document (MarginBlock).
    bool MarginShown() const { return MarginBlock() != nullptr; }
    engine::Element *MarginBlock() const { return m_marginBlock.get(); }

    // ---- quick clips ----
    void AddSelectionToClips();
    // An empty shortcut: the word before the caret.
    void InsertClipByShortcut(const QString &shortcut);
    void InsertClipByRowId(qint64 rowid);
    void InsertHeaderField(const QString &field);
    // The user's clips database, null when there is none.
    SqliteDatabase *ClipsDb() const;

    // FramePart
    void PageEntering(int page, int leftPage) override;
    void BeforeOutput(Output what) override;
    void BeforeDestruction() override;

signals:
    // A clip was stored (the Quick Clips pane reloads).
    void clipsChanged();
    void bookmarksChanged();
    void marginShownChanged(bool shown);

private:
    struct LiveBookmark;
    engine::HtmlView *view() const;
    ComposeEditor *editor() const;
    engine::Document *document() const;
    void documentReplaced();
    void report(const QString &text);
    // The element with this id around the caret (a cover just pasted).
    engine::Element *caretCover(QStringView id) const;

    // Find helpers: the flat text of the body and the part of it that is
    // the compose root.
    struct RootSpan {
        int start = 0;
        int end = 0;
    };
    RootSpan rootSpan(const engine::TextFlow &flow) const;
    int findBookmarkStart(const engine::TextFlow &flow) const;
    void setFindBookmark(const engine::TextFlow &flow, const TextMatch &m);
    void clearFindBookmark();
    bool selectionIsFindMatch(const QString &findText) const;
    bool findAndSelect(const QString &text, bool wholeWords, int from);
    void clearHighlights(bool removeSpans);

    QList<engine::Element *> touchedBlocks(bool forKindChange) const;
    void changeBlockKind(engine::Element *block, const QString &tag, const QString &id);

    void showMarginNotes();
    void hideMarginNotes();
    void marginBlockMoved();
    QList<const engine::Element *> marginElements() const;
    int marginBlockSize() const;

    void insertClip(const QString &clip, engine::TextRange *typedWord);
    QString clipHtml(const QString &selectionHtml) const;
    void bookmarksEdited();

    // MutationObserver: the margin-notes block leaving or coming back
    // (hide, show, undo, redo).
    void documentMutated(const engine::MutationRecord &record) override;

    QString m_lastFindText;
    std::unique_ptr<engine::MarkupPointer> m_findStart, m_findEnd;
    int m_replaceCount = 0;
    std::vector<engine::HighlightSegment *> m_highlights;
    std::vector<std::unique_ptr<LiveBookmark>> m_bookmarks;
    engine::ElementHandle m_marginBlock;
    bool m_marginShownSeen = false;
    bool m_marginUpdateQueued = false;
    engine::Document *m_observed = nullptr;
    BookmarkStrip *m_strip = nullptr;
    bool m_pickerConnected = false;
};

} // namespace mirevo
