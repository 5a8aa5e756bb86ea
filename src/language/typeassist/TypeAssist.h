#pragma once
#include "docframe/FramePart.h"
#include "language/typeassist/TypeAssistSuggester.h"
#include "services/SqliteDb.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace mirevo {

class ComposeEditor;
class NgramLearnerQueue;
class SuggestionGrid;

// Type assist of one document frame: the "Type" toggle (cttypeassist), the
// suggestion box floating by the caret (tasuggestbox with its grid), the
// compose editor's key hooks, and learning the document's text after each
// save. Suggestions come from TypeAssistSuggester's jobs, which open their
// own connections; learning goes to the program's NgramLearnerQueue, which
// outlives the frame, so the frame never waits for it.
class TypeAssist : public QObject, public FramePart
{
    Q_OBJECT
public:
    // learner: the program's learner queue; without one, saving learns
    // nothing.
    TypeAssist(TQWDocFrm &frame, NgramLearnerQueue *learner);
    ~TypeAssist() override;

    // ---- state ----
    // cttypeassist is down.
    bool TypeAssistOn() const { return m_on; }
    // The language's files are open.
    bool TypeAssistReady() const { return m_ngramsDb.has_value(); }
    // The suggestions on show: "phrase=strength" lines in phrase mode,
    // words in word mode.
    const QStringList &SuggestionList() const { return m_suggestionList; }
    // The words before the caret the last suggestions were asked for.
    const QString &PhraseContext() const { return m_phraseContext; }
    const QString &WordPrefix() const { return m_wordPrefix; }
    // Height of the caret's line where the box was last placed.
    int CaretLineHeight() const { return m_caretLineHeight; }
    // A learner run of this document is queued or at work.
    bool LearnerRunning() const { return !m_myRuns.isEmpty(); }
    // The correction table of the language while type assist is on
    // (autocorrect reads it), else null.
    SqliteDatabase *CorrectionsDb() { return m_correctionsDb ? &*m_correctionsDb : nullptr; }

    // ---- operations ----
    // The toggle was pressed: on or off as it now stands.
    void cttypeassistClick();
    // Hands the compose text to the learner (after a save).
    void LearnDocumentText();
    // The compose editor's after-key hook: asks for phrases after a blank,
    // completions after any other typed character.
    void TypeAssistKeyPress(int key);
    // Fills, places and shows the box from SuggestionList, or hides it.
    void ShowSuggestionGrid();
    // Inserts suggestion 1..9, 0 for the tenth; hides the box in any case.
    void SelectSuggestionByKey(QChar digit);
    // Whether a digit typed now picks a suggestion rather than being typed:
    // only while the box shows completions of a word being typed whose last
    // character is no digit. At a word's start (phrases on show) and right
    // after a digit, digits are text: numbers can always be written.
    bool DigitPicksSuggestion() const;
    // "Add to Type Assist": the phrase is learnt as one sentence. False
    // (with the message shown) when the language has no type-assist files.
    bool AddPhraseToTypeAssist(const QString &phrase);
    // Autocorrect of the word before a typed blank, run before the phrase
    // lookup (set by the spelling part; empty: none).
    std::function<void()> ApplyAutoCorrect;

    QWidget *tasuggestbox() const;
    SuggestionGrid *tasuggestgrid() const { return m_grid; }
    // The suggestion jobs (tests wait on them).
    TypeAssistSuggester &suggester() { return m_suggester; }

    void PageLeaving(int page) override;
    void BeforeDestruction() override;

signals:
    // Switched on or off.
    void typeAssistChanged(bool on);
    // The grid was filled and shown, or hidden, for an answer.
    void suggestionGridShown(bool shown);
    // A learner run of this document ended (error: empty on success).
    void learnFinished(bool learnt, const QString &error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void switchOn();
    void switchOff(bool announce = true);
    void setToggle(bool down);
    void suggestionsReady(quint64 request, int mode, const QStringList &list);
    void insertSuggestion(int row);
    void hideBox();
    void placeBox();
    void selectionMoved();
    void learn(const QString &text);
    void releaseEditor();
    QString folder() const;

    NgramLearnerQueue *m_learner;
    QPointer<ComposeEditor> m_editor;
    TypeAssistSuggester m_suggester;
    QPointer<QWidget> m_box;
    SuggestionGrid *m_grid = nullptr;
    bool m_on = false;
    std::optional<SqliteDatabase> m_ngramsDb, m_wordsDb, m_correctionsDb;
    QStringList m_suggestionList;
    int m_mode = 0;
    QString m_phraseContext, m_wordPrefix;
    int m_caretLineHeight = 0;
    QList<quint64> m_myRuns;
    // The caret moved since the last typed key (checked once the event that
    // moved it is over).
    bool m_caretMoved = false;
    bool m_checkQueued = false;
    bool m_failureShown = false;
};

} // namespace mirevo
