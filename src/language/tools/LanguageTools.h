#pragma once
// The language tools of the compose page: the tools bar under the editor
// ("Tools": type Latin and get Thaana, transliterate through the online
// service, translate a sentence, hear the selection), the input hint by
// the caret, and the language report that sets the document's language
// from the keyboard layout in use. Installed with
// frame.AddPart<LanguageTools>(keyboardLayouts).
#include "docframe/FramePart.h"
#include "language/tools/InputHint.h"
#include "services/ConnectivityProbe.h"

#include <QChar>
#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace mirevo {

class KeyboardLayouts;
class LanguageService;
class SpeechOutput;
class TypedKeyMapper;

class LanguageTools : public QObject, public FramePart {
    Q_OBJECT
public:
    // The target code that the program converts itself (Divehi).
    static constexpr const char *LocalTarget = "dv";
    static constexpr int ProbeTimeoutMs = 3000;

    LanguageTools(TQWDocFrm &frame, KeyboardLayouts &keyboards);
    ~LanguageTools() override;

    KeyboardLayouts &Keyboards() const { return m_keyboards; }
    LanguageService &Service() const { return *m_service; }
    SpeechOutput &Speech() const { return *m_speech; }

    // ---- the tools bar ----
    void ctlangtoolsClick();
    void FillLanguageToolLists();
    void ltxliteClick();
    void ltxlateClick();
    // A key typed into LangToolInput ('\r' for Enter); true when it was used.
    bool LangToolInputKeyPress(QChar key);
    void LangToolInputChange();
    // Asks the service for a preview of the whole input (the change tracker).
    void TransliterateInput();
    void ShowInputHint(const QString &text);
    void HideInputHint();
    void speakbtnClick();

    // ---- the document language ----
    // Sets the language fields from the keyboard layout in use; with
    // report, lists what the language supports in the message list.
    void ReportLanguageCapabilities(bool report);
    // Activates the layout of the settings for the document's direction.
    void SwitchKeyboardLayout(bool rightToLeft);

    bool TranslitOn() const { return m_translitOn; }
    bool TranslateOn() const { return m_translateOn; }
    const QString &TranslateFrom() const { return m_translateFrom; }
    const QString &TranslitFrom() const { return m_translitFrom; }
    const QString &PendingLangResult() const { return m_pendingLangResult; }
    bool ResultAsHint() const { return m_resultAsHint; }
    QChar LastLangToolKey() const { return m_lastLangToolKey; }
    bool InputHintShown() const { return m_inputHintShown; }
    // The target lists are filled for the document's language (the tag of
    // cmplangtools).
    bool ListsFilled() const { return m_listsFilled; }
    // The code of the target a list shows; empty when none.
    QString TranslitTarget() const;
    QString TranslateTarget() const;
    InputHint *Hint() const { return m_hint; }

    // Widgets of the tools bar (inside the frame's cmpfootpnl).
    QWidget *cmplangtools = nullptr;
    QLineEdit *LangToolInput = nullptr;
    QToolButton *ltxlite = nullptr, *ltxlate = nullptr, *speakbtn = nullptr;
    QComboBox *ltxlitlangcmb = nullptr, *ltxlatelangcmb = nullptr;

    void BeforeDestruction() override;

signals:
    // A connectivity probe of a toggle ended and its outcome was shown.
    void probeHandled(bool online);
    // A service answer (or failure) was handled.
    void requestHandled();
    // ReportLanguageCapabilities ran.
    void languageReported();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolsBar();
    void probeFinished(bool translation, bool online);
    void startProbe(bool translation);
    void answered(quint64 request, const QString &text);
    void failed(quint64 request, const QString &reason);
    quint64 sendTransliteration(const QString &text);
    void sendTranslation(const QString &text);
    void insertAtCaret(const QString &text);
    void newParagraph();
    void restartSpeller();
    void undoTrackTicked(int idleTenths);
    void keepOnlyLocalTransliteration();
    void loadFinished();

    KeyboardLayouts &m_keyboards;
    LanguageService *m_service = nullptr;
    SpeechOutput *m_speech = nullptr;
    QPointer<ConnectivityProbe> m_translitProbe, m_translateProbe;
    QPointer<InputHint> m_hint;
    TypedKeyMapper *m_keyMapper = nullptr;

    bool m_translitOn = false;
    bool m_translateOn = false;
    bool m_listsFilled = false;
    bool m_resultAsHint = false;
    bool m_inputHintShown = false;
    bool m_changingInput = false;
    QString m_translateFrom, m_translitFrom;
    QString m_pendingLangResult;
    QChar m_lastLangToolKey;
    quint64 m_previewRequest = 0; // the service request of the preview on its way
};

} // namespace mirevo
