#pragma once
#include "engine/dom/NodeHandle.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QTabWidget;

namespace mirevo {

namespace engine {
class HtmlView;
}

class TQWDocFrm;

// The part notes of the Plan and Research views: the summary line
// "About" (abouttext) over the tabs "Content" (ContentP, where the compose
// view sits while the view is on view), "Sources" (sourceswb) and "Notes"
// (noteswb). They show the attributes qwAbout, qwSources and qwNotes of
// one element of the compose document, the part the writer is at, as
// plain text; leaving an editor whose text changed writes its attribute
// as one step of the compose history.
class PartNotesPanel : public QWidget {
    Q_OBJECT
public:
    explicit PartNotesPanel(QWidget *parent = nullptr);
    ~PartNotesPanel() override;

    // The frame whose compose document the notes are written to.
    void SetFrame(TQWDocFrm *frame);

    // The page of an editor, in the document's direction, holding text
    // (plain text, lines kept).
    static QString EditorPage(bool rtl, const QString &text = QString());
    // Loads EditorPage into sourceswb and noteswb.
    void InitEditors(bool rtl);

    // Shows the notes of element (none: empty editors). Nothing changes
    // while the same element's notes are shown unchanged; a change the
    // editors hold for another element is stored first.
    void LoadPartNotes(engine::Element *element);
    // Writes what changed in the three editors to the element shown.
    void StorePartNotes();
    engine::Element *PartElement() const { return m_element.get(); }

    QString NotesText() const;
    QString SourcesText() const;
    QString AboutText() const;

    QLineEdit *abouttext = nullptr;
    QTabWidget *PartTabs = nullptr; // "Content", "Sources", "Notes"
    QWidget *ContentP = nullptr;
    engine::HtmlView *sourceswb = nullptr;
    engine::HtmlView *noteswb = nullptr;

signals:
    // An attribute was written (name, new value).
    void partNoteStored(const QString &attribute, const QString &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(const QString &notes, const QString &sources, const QString &about);
    void store(const QString &attribute, const QString &value, const QString &shown, const QString &caption);
    void setBodyText(engine::HtmlView *view, const QString &text);
    static QString bodyText(const engine::HtmlView *view);

    QPointer<TQWDocFrm> m_frame;
    engine::ElementHandle m_element;
    // The attributes as they were shown, and the editors' text then.
    QString m_notesAttr, m_sourcesAttr, m_aboutAttr;
    QString m_notesShown, m_sourcesShown, m_aboutShown;
    bool m_storing = false;
    bool m_rtl = false;
};

} // namespace mirevo
