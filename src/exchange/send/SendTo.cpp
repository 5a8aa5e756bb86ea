/*
 * Builds the File page's "Send To" section and routes its controls. The two e-mail buttons first
 * check that the document has a saved path, then hand the work to one MailSender owned by this
 * part, whose messages go to the frame's document message area. The sheet's "Tag" property records
 * whether a blog frame exists. sSpeedButton17Click makes or releases that frame. sectionShown
 * calls it on every change of the page control's current tab, so the frame follows whichever
 * section is on view.
 */
#include "exchange/send/SendTo.h"

#include "docframe/TQWDocFrm.h"
#include "exchange/send/MailSend.h"
#include "exchange/send/Tqwfile_sendtoblog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mirevo {

namespace {

const char *const TagProperty = "Tag";
// Tag of the Send To section. A section's tab index is its tag minus one, so Send To is tab 1.
constexpr int SendToTag = 2;

} // namespace

// The message sink reaches the document frame through Frame(). The mail sender is parented to this
// part and is freed with it.
SendToPart::SendToPart(TQWDocFrm &frame)
    : QObject(&frame), FramePart(frame),
      m_mail(new MailSender([this](const QString &text) { Frame().ShowDocMessage(text); }, this))
{
    QWidget *sheet = frame.FileActivitySheet(TQWDocFrm::FileActivity::SendTo);
    m_sendtab = sheet;
    // m_sendtab is set before this check and may be null. sSpeedButton17Click tests it, so without
    // a sheet or page control the part stays inert.
    if (!sheet || !frame.sPageControl1)
        return;
    // Starts at 0: no blog frame exists yet.
    sheet->setProperty(TagProperty, 0);
    auto *col = qobject_cast<QVBoxLayout *>(sheet->layout());
    // A sheet with any other layout has that layout deleted and replaced. sSpeedButton17Click
    // needs a QVBoxLayout to insert the blog frame.
    if (!col) {
        delete sheet->layout();
        col = new QVBoxLayout(sheet);
    }
    col->addWidget(new QLabel(tr("Send Document To:"), sheet));
    auto *row = new QHBoxLayout;
    BitBtn4 = new QPushButton(tr("Email Message"), sheet);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setToolTip(QStringLiteral("<b>Send as Email message </b><br><br> Creates an email message with the "
                                       "document as the message body"));
    BitBtn1 = new QPushButton(tr("Email Attachment"), sheet);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("<b>Send as email attachment </b><br><br> Creates an email with the document "
                                       "as a mail attachment"));
    row->addWidget(BitBtn4);
    row->addWidget(BitBtn1);
    row->addStretch(1);
    col->addLayout(row);
    // This closing stretch stays the last item, and the blog frame is later inserted just before
    // it.
    col->addStretch(1);
    connect(BitBtn4, &QPushButton::clicked, this, &SendToPart::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &SendToPart::BitBtn1Click);

    // However a section comes on view: its button, or the program.
    connect(frame.sPageControl1, &QTabWidget::currentChanged, this, &SendToPart::sectionShown);
}

SendToPart::~SendToPart() = default;

Tqwfile_sendtoblog *SendToPart::BlogFrame() const { return m_blog; }

// Tag 2 makes a blog frame only when none exists, so repeated visits keep the same frame and its
// typed fields. Any other tag frees an existing frame. Example: tag 3 while the property is 1
// shows the save hint if the document is modified, releases the frame, sets the property to 0 and
// then shows tab index 2.
void SendToPart::sSpeedButton17Click(int tag)
{
    TQWDocFrm &f = Frame();
    if (!m_sendtab)
        return;
    if (tag == SendToTag) {
        if (m_sendtab->property(TagProperty).toInt() != 1) {
            auto *blog = new Tqwfile_sendtoblog(m_sendtab);
            blog->DocFrame = &f;
            blog->setFont(m_sendtab->font());
            if (auto *col = qobject_cast<QVBoxLayout *>(m_sendtab->layout()))
                col->insertWidget(col->count() - 1, blog, 1); // above the closing stretch
            blog->show();
            m_blog = blog;
            m_sendtab->setProperty(TagProperty, 1);
        }
    } else if (m_sendtab->property(TagProperty).toInt() == 1) {
        if (f.Modified())
            f.ShowDocMessage(tr("Save the file first for best results"));
        // Release hides the frame and defers its deletion while a command still runs. The QPointer
        // is already null if the frame is gone.
        if (m_blog)
            m_blog->Release();
        m_blog = nullptr;
        m_sendtab->setProperty(TagProperty, 0);
    }
    // setCurrentIndex emits currentChanged, which re-enters through sectionShown. By then the
    // frame state matches the tab, so nothing repeats. A tag outside 1..count changes the frame
    // state but no tab.
    if (f.sPageControl1 && tag >= 1 && tag <= f.sPageControl1->count())
        f.sPageControl1->setCurrentIndex(tag - 1);
}

// Acts only when the shown tab and the frame state disagree. Example: index 1 with no frame makes
// one; index 0 while a frame exists frees it.
void SendToPart::sectionShown(int index)
{
    const bool blog = m_sendtab && m_sendtab->property(TagProperty).toInt() == 1;
    if ((index + 1 == SendToTag) != blog)
        sSpeedButton17Click(index + 1);
}

// A saved path is needed even for the body message, because a body that is too long is sent as
// that file attached instead.
void SendToPart::BitBtn4Click()
{
    TQWDocFrm &f = Frame();
    const QString path = f.File().DocumentPath();
    if (path.isEmpty()) {
        f.ShowDocMessage(tr("Save file first"));
        return;
    }
    m_mail->SendDocumentByMail(f.ComposeDocument(), path);
}

void SendToPart::BitBtn1Click()
{
    TQWDocFrm &f = Frame();
    const QString path = f.File().DocumentPath();
    if (path.isEmpty()) {
        f.ShowDocMessage(tr("Save file first"));
        return;
    }
    m_mail->SendFileToMailRecipient(path);
}

} // namespace mirevo
