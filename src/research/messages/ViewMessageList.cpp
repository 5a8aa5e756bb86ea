/*
 * Shows messages as list lines formatted by TQWDocFrm::MessageLine, keeps the newest in view and
 * reads it back; the list takes no selection or keyboard focus.
 */
#include "research/messages/ViewMessageList.h"

#include "docframe/TQWDocFrm.h"

namespace mirevo {

ViewMessageList::ViewMessageList(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("QWDocMsgs"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
}

void ViewMessageList::ShowMessage(const QString &text)
{
    const QString line = TQWDocFrm::MessageLine(text);
    addItem(line);
    scrollToBottom();
    emit messageShown(line);
}

QString ViewMessageList::LastMessage() const
{
    if (count() == 0)
        return QString();
    const QString line = item(count() - 1)->text();
    // The line that MessageLine makes for an empty text is the mark that gets stripped; a line
    // that does not start with it is returned whole.
    const QString mark = TQWDocFrm::MessageLine(QString());
    return line.startsWith(mark) ? line.mid(mark.size()) : line;
}

} // namespace mirevo
