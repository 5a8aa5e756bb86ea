#pragma once
// The File page's "Send To" section ("sendtab"): the two e-mail buttons
// under "Send Document To:" and the blog frame, which is made on the
// section's first visit and freed when another section is chosen
// ("Save the file first for best results" when the document has unsaved
// changes). sendtab's "Tag" property is 1 while the blog frame exists.
//
// Installed from src/shell (InstallFrameParts) after the export.
#include "docframe/FramePart.h"

#include <QObject>
#include <QPointer>

class QPushButton;

namespace mirevo {

class MailSender;
class Tqwfile_sendtoblog;

class SendToPart : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit SendToPart(TQWDocFrm &frame);
    ~SendToPart() override;

    // The four File Activities buttons (Tags 1 to 4): the blog frame is
    // made for Send To (2) and freed for the others; the section of the
    // Tag comes on view.
    void sSpeedButton17Click(int tag);
    // "Email Message" and "Email Attachment".
    void BitBtn4Click();
    void BitBtn1Click();

    QWidget *sendtab() const { return m_sendtab; }
    Tqwfile_sendtoblog *BlogFrame() const;
    MailSender &Mail() const { return *m_mail; }

    QPushButton *BitBtn4 = nullptr, *BitBtn1 = nullptr;

private:
    void sectionShown(int index);

    QPointer<QWidget> m_sendtab;
    QPointer<Tqwfile_sendtoblog> m_blog;
    MailSender *m_mail = nullptr;
};

} // namespace mirevo
