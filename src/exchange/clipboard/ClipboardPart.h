#pragma once
#include "docframe/FramePart.h"
#include "exchange/clipboard/ForeignContent.h"

#include <QObject>
#include <QString>

class QMenu;
class QMimeData;

namespace mirevo {

namespace engine {
class Element;
}

struct LegacyThaanaEncoding;

// Copy and paste of the compose editor. A copy hands other programs real
// picture files for the document's pictures; a paste of text from other
// programs brings plain paragraphs of the document's direction, pictures
// become files of the private temporary folder, and the Paste button's
// menu turns text typed in the legacy Thaana encodings into Thaana.
// Installed after the compose editor, whose Cut, Copy and Paste (buttons,
// keys, menu and gestures) call CopyAsHtml and PasteSpecial(100).
class ClipboardPart : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit ClipboardPart(TQWDocFrm &frame);
    ~ClipboardPart() override;

    // Copies the compose selection.
    void CopyAsHtml();
    // Pastes at the compose selection: 100 the ordinary paste, 101 and 103
    // the Accent and Haveeru pastes.
    void PasteSpecial(int mode);
    // The Paste button's menu items, each one undo step.
    void PastefromAsciiClick();
    void PastefromasciirevClick();
    // The ordinary paste of text from another program.
    void CleanHtmlFragment(const QMimeData *mime);

    QMenu *pastemnu() const { return m_menu; }

    void BeforeDestruction() override;

private:
    void copyPicture(engine::Element *img);
    void pastePictureBytes(const QMimeData *mime, const char *format, const QByteArray &readerFormat);
    void pasteLegacy(const QMimeData *mime, const LegacyThaanaEncoding &encoding);
    void pastePieces(const QList<ForeignPiece> &pieces);
    void legacyPasteClick(int mode);
    void refreshPasteState();
    bool rootIsEmpty() const;
    void report(const QString &text);

    QMenu *m_menu = nullptr;
};

} // namespace mirevo
