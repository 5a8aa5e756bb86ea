#pragma once
#include <QListWidget>

namespace mirevo {

// QWDocMsgs of the Plan and Research views: each message a line of its
// own, "● text", the list scrolled to the newest.
class ViewMessageList : public QListWidget {
    Q_OBJECT
public:
    explicit ViewMessageList(QWidget *parent = nullptr);

    void ShowMessage(const QString &text);
    // The text of the newest line (without its mark); empty when none.
    QString LastMessage() const;

signals:
    void messageShown(const QString &line);
};

} // namespace mirevo
