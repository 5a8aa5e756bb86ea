/*
 * Builds a bare TQWDocFrm with only the compose editor and list parts, loads HTML straight into
 * its view and turns marker characters in the text into the selection. FrameStateTestAccess sets
 * the frame's direction and language through its document file. The constructor runs placeMarkers
 * before StartChangeTracking, so removing the markers is not recorded as a user edit. key and type
 * send key events to the view, and lastMessage reads the frame's message list.
 */
#pragma once
// A frame with the compose editor and the list part over a compose document
// whose root holds given HTML. Markers in the text: "|" the caret, "[" and
// "]" a selection.
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/compose/UserInputTracker.h"
#include "docframe/state/DocumentFile.h"
#include "engine/dom/Document.h"
#include "engine/dom/Text.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"
#include "writing/lists/ListsPart.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTest>

namespace mirevo {

// Sets the direction a document's file gives its frame (the lifecycle's
// job in a whole frame).
struct FrameStateTestAccess {
    static void setDirection(TQWDocFrm &f, bool rtl) { f.File().SetIsRtl(rtl); }
    static void setLanguage(TQWDocFrm &f, const DocumentLanguage &l) { f.File().SetLanguage(l); }
};

namespace test {

struct ListFrame {
    TQWDocFrm frame;
    ComposeEditor *ed = nullptr;
    ListsPart *lists = nullptr;

    explicit ListFrame(const QString &inner, bool rtl = false)
    {
        // CommonDataFolder is a global, and it is pointed at the test share directory before the
        // parts are added.
        CommonDataFolder = shareDir();
        ed = &frame.AddPart<ComposeEditor>();
        lists = &frame.AddPart<ListsPart>();
        // The frame's direction is set from the same flag that sets the root div's dir, so the two
        // always agree.
        FrameStateTestAccess::setDirection(frame, rtl);
        frame.resize(800, 600);
        frame.com_le->resize(700, 500);
        const QString dir = rtl ? QStringLiteral("rtl") : QStringLiteral("ltr");
        frame.com_le->setHtml(QStringLiteral("<html><head><style id=mastercomposersheet>*[dir=ltr] {font-size: 11pt}\n"
                                             "*[dir=rtl] {font-family: \"Mirevo Thaana\"; font-size: 14pt}</style></head>"
                                             "<body><div id=qwd_comtmplt dir=%1>%2</div></body></html>")
                                  .arg(dir, inner));
        placeMarkers();
        // The markers' removal is no edit of the user's.
        ed->StartChangeTracking();
    }

    void placeMarkers()
    {
        using engine::DomPosition;
        DomPosition caret, start, end;
        // A depth-first walk in document order: an element's children go in front of the rest of
        // the stack.
        QList<engine::Node *> stack{frame.ComposeRoot()};
        while (!stack.isEmpty()) {
            engine::Node *n = stack.takeFirst();
            if (n->isText()) {
                QString data = n->asText()->data();
                for (int i = 0; i < data.size();) {
                    const QChar c = data.at(i);
                    // After a marker is removed, i stays where it is, because the next character
                    // has moved into position i. Each position is an offset in the cleaned text.
                    // For example, "a[b]c" gives start 1 and end 2, with the data "abc".
                    if (c == u'|' || c == u'[' || c == u']') {
                        data.remove(i, 1);
                        (c == u'|' ? caret : c == u'[' ? start : end) = DomPosition{n, i};
                        continue;
                    }
                    ++i;
                }
                n->asText()->setData(data);
            } else if (n->isElement()) {
                stack = n->childNodes() + stack;
            }
        }
        // A complete bracket pair wins over a caret marker. With neither, the caret goes to the
        // start of the root.
        if (!start.isNull() && !end.isNull())
            frame.com_le->selection()->setRange(start, end);
        else if (!caret.isNull())
            frame.com_le->selection()->setCaret(caret);
        else
            frame.com_le->selection()->setCaret(DomPosition{frame.ComposeRoot(), 0});
    }

    // The root's HTML with the selection drawn in as the markers are.
    QString root() const { return frame.ComposeRoot()->innerHTML(); }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(frame.com_le, k, mods); }
    void type(const QString &text)
    {
        for (QChar c : text) {
            // ASCII characters use their upper-case code as the key, matching Qt::Key values for
            // letters and digits. Other characters send key 0 and only the text.
            const int code = c.unicode() < 128 ? c.toUpper().unicode() : 0;
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
            QApplication::sendEvent(frame.com_le, &press);
            QApplication::sendEvent(frame.com_le, &release);
        }
    }
    QString lastMessage() const
    {
        // Returns an empty string when no message has been shown yet.
        return frame.QWDocMsgs->count() ? frame.QWDocMsgs->item(frame.QWDocMsgs->count() - 1)->text() : QString();
    }
};

} // namespace test
} // namespace mirevo
