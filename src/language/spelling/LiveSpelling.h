#pragma once
#include "docframe/FramePart.h"
#include "engine/dom/MutationObserver.h"
#include "engine/dom/NodeHandle.h"
#include "engine/editing/RenderStyle.h"
#include "engine/editing/TextRange.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTimer;

namespace mirevo {

class ComposeEditor;
class TNHunspell;

namespace engine {
class Document;
class HighlightSegment;
class MarkupPointer;
} // namespace engine

// Live spelling of one document frame: the "Spell" toggle (ctspellhilite),
// the red underlines of misspelt words (highlight segments, never markup),
// the context menu's suggestions, Ignore and Add to Dictionary, and
// autocorrect of the word before a typed blank.
//
// Checking runs on the GUI thread in short slices between events, block by
// block (one TextFlow per paragraph). A full check queues every block; a
// check started by a typed blank queues only the blocks the document's
// changes touched since the last one, which gives the same misspellings.
// A run stops at once when Spell is released, the dictionary changes, the
// document is reloaded or the frame closes.
//
// The document's dictionary is lent by direction (RtlDictionary or
// LtrDictionary, else the shipped package); words of the other script are
// checked against the other direction's dictionary when one is available,
// and are left alone when none is.
class LiveSpelling : public QObject, public FramePart, private engine::MutationObserver {
    Q_OBJECT
public:
    // One misspelling.
    struct tbadspell {
        QString word;
        engine::HighlightSegment *segment = nullptr;
        // 1 for a right-to-left (Thaana) word.
        int direction = 0;
        // Never reused: menu items name a misspelling by it.
        quint64 serial = 0;
        engine::ElementHandle block;
    };

    explicit LiveSpelling(TQWDocFrm &frame);
    ~LiveSpelling() override;

    // ---- state ----
    bool SpellHighlightOn() const { return m_on; }
    // The lent dictionary of the document's direction; -1 for none.
    int DictionaryRef() const { return m_dictRef; }
    // The line of AvailableDictionaries chosen in the pane; -1 for none.
    int DictionaryListIndex() const { return m_dictListIndex; }
    // The lent dictionary of the other script; -1 for none.
    int OtherDictionaryRef() const { return m_otherRef; }
    // In document order.
    const QList<tbadspell> &BadSpellings() const { return m_bad; }
    engine::HighlightSegment *CurrentMisspelling() const { return m_current; }
    // Sorted.
    const QStringList &IgnoredWords() const { return m_ignored; }
    const engine::RenderStyle &MisspellingStyle() const { return m_style; }
    const engine::RenderStyle &CurrentMisspellingStyle() const { return m_currentStyle; }
    bool AutoCorrectChanges() const { return m_autoCorrectChanges; }
    void SetAutoCorrectChanges(bool on) { m_autoCorrectChanges = on; }
    // A check is queued or under way.
    bool Checking() const;

    // ---- operations ----
    void ctspellhiliteClick();
    void ClearSpellHighlights();
    // Checks every block of the compose text (in slices; checkFinished
    // follows).
    void HighlightMisspellings();
    // Checks the blocks changed since the last check (a typed blank).
    void StartSpeller();
    // Checks the changed blocks and drops misspellings the dictionaries or
    // the ignored words now accept: the same result as a full check.
    void Recheck();
    // Whether the word's dictionary accepts it (true without one).
    bool SpellWord(const QString &word) const;
    void AddMisspelling(const engine::MarkupPointer &start, const engine::MarkupPointer &end, const QString &word,
                        int direction, engine::Element *block);
    bool GetSpellSuggestions(const QString &word, QStringList &list) const;
    void ReplaceMisspelling(int index, const QString &word);
    // The menu's form: the misspelling named by its serial, replaced only
    // while its text is still the word it was (else its block is checked
    // again).
    bool ReplaceMisspellingBySerial(quint64 serial, const QString &word);
    void IgnoreSpelling(const QString &word);
    void AddToUserDictionary(int index);
    void HighlightCurrentMisspelling(int index);
    void BuildSpellMenu(const QPoint &screenPos);
    void ApplyAutoCorrect();
    bool AddAutoCorrection(const QString &misspelt, const QString &correct);

    // ---- dictionaries ----
    // Lends the document's dictionary when it has none; false when none
    // can be loaded.
    bool AcquireDocumentDictionary();
    // The pane's choice: the line of AvailableDictionaries; the document's
    // dictionary is replaced and everything is checked again.
    bool ChangeDictionary(int listIndex);
    // The file the document's direction names (setting, else the shipped
    // package); empty when there is none.
    static QString DictionaryFileFor(bool rtl);
    // The Spell Check pane is open: checking follows the document's
    // changes even while Spell is up.
    void SetPaneOpen(bool open);

    // Stops a run and forgets what it had queued.
    void CancelCheck();
    // Runs a queued check to its end now (tests, benchmarks).
    void FinishCheck();
    // Runs one slice of a queued check now; true while more is queued.
    bool RunOneSlice();
    // Longest slice of the last run, in nanoseconds (benchmarks).
    qint64 LongestSliceNs() const { return m_longestSlice; }

    void BeforeDestruction() override;

signals:
    void spellHighlightChanged(bool on);
    // A check ran to its end (not sent for a cancelled one).
    void checkFinished();

private:
    struct Run;
    // MutationObserver
    void documentMutated(const engine::MutationRecord &record) override;
    void documentReloaded() override;

    bool watching() const { return m_on || m_paneOpen; }
    void attach();
    void detach();
    bool documentAlive() const;
    engine::Document *document() const;
    engine::Element *root() const;
    void queueAll();
    void queueDirty();
    void startSlices();
    void slice();
    void checkBlock(engine::Element *block);
    void dropBlock(const engine::Element *block);
    void dropAccepted();
    void insertEntry(tbadspell entry);
    void removeSegment(engine::HighlightSegment *segment);
    void releaseDictionaries();
    std::shared_ptr<TNHunspell> dictionaryFor(const QString &word) const;
    void repaint();
    int indexOfSerial(quint64 serial) const;
    QString segmentText(const tbadspell &entry) const;

    ComposeEditor *editor() const;
    engine::TextRange selectionRange() const;

    bool m_on = false;
    bool m_paneOpen = false;
    int m_dictRef = -1;
    int m_otherRef = -1;
    // Which script each lent dictionary checks.
    bool m_dictThaana = false, m_otherThaana = false;
    int m_dictListIndex = -1;
    bool m_autoCorrectChanges = false;
    QList<tbadspell> m_bad;
    engine::HighlightSegment *m_current = nullptr;
    QStringList m_ignored;
    engine::RenderStyle m_style, m_currentStyle;
    quint64 m_nextSerial = 1;

    // The document the segments and the observer belong to, known by its
    // root element's handle (null once the document is gone).
    engine::Document *m_doc = nullptr;
    engine::ElementHandle m_docRoot;
    // Nodes changed since the last check.
    std::vector<engine::NodeHandle<engine::Node>> m_dirty;
    // Blocks waiting in the run, in order.
    std::vector<engine::ElementHandle> m_queue;
    size_t m_queuePos = 0;
    QTimer *m_timer = nullptr;
    qint64 m_longestSlice = 0;
};

} // namespace mirevo
