#pragma once
#include "docframe/ComposePane.h"

class QListWidget;

namespace mirevo {

// The Headings pane: block kinds for the selection (title, chapter, sub
// headings, citation, bibliography entry, normal text) and the table of
// contents. The compose bar holds one; the Plan and Research views hold
// one each. The marked item follows the block at the caret; only a click
// acts.
class Tqwcomtool_headings : public ComposePane {
    Q_OBJECT
public:
    enum Item { Contents = 0, Title, Chapter, SubHeading1, SubHeading2, Citation, Bibliography, NormalText };

    Tqwcomtool_headings(TQWDocFrm *docFrame, QWidget *parent);

    void InitHeadingsPane() {}
    // The item of the block at the caret becomes the marked one.
    void FollowCaret();
    void headingslistClick(int item);
    // The undo caption of an item's step.
    static QString Caption(int item);

    QListWidget *headingslist = nullptr;
};

} // namespace mirevo
