/*
 * Builds the welcome window and carries out its links and its startup switch. Everything that
 * reaches outside the window goes through the Environment: the help folder, the user data folder,
 * opening addresses and message boxes. defaultEnvironment fills it for real use, and tests can
 * replace it. Each link label runs a stored action that opens a tutorial address, the support page
 * or a local help page through open, which warns when nothing can open it. The check box writes a
 * one-line switch file in the user data folder on each click.
 */
#include "welcome/Twelcomefrm.h"

#include "services/AppFolders.h"
#include "services/FileReplacement.h"
#include "services/ShareDir.h"
#include "services/WebBrowser.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace mirevo::welcome {

namespace {
const char *const MakerSite = "https://www.tarvol.com";
}

// The number goes into the path unchecked: 3 gives the path ending "/mirevo/tutorials/3".
QUrl TutorialVideoUrl(int number)
{
    return QUrl(QString::fromLatin1(MakerSite) + QStringLiteral("/mirevo/tutorials/%1").arg(number));
}

QUrl SupportPageUrl()
{
    return QUrl(QString::fromLatin1(MakerSite) + QStringLiteral("/support"));
}

Twelcomefrm::Environment Twelcomefrm::defaultEnvironment()
{
    Environment env;
    env.helpFolder = sharedDataFolder() + QStringLiteral("help/");
    env.userDataFolder = UserDataFolderPath();
    env.openUrl = [](const QUrl &url) { return OpenInWebBrowser(url, nullptr); };
    env.inform = [](const QString &text) {
        QMessageBox::information(nullptr, QStringLiteral("Welcome to Mirevo"), text);
    };
    env.warn = [](const QString &text) { QMessageBox::warning(nullptr, QStringLiteral("Welcome to Mirevo"), text); };
    return env;
}

Twelcomefrm::Twelcomefrm(Environment env, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_env(std::move(env))
{
    setWindowTitle(QStringLiteral("Welcome to Mirevo"));
    resize(712, 520);
    // Centres the window on the primary screen's free area after the fixed resize; with no screen,
    // the window keeps its default place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto *outer = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Welcome Center"), this);
    QFont big = header->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    header->setFont(big);
    outer->addWidget(header);

    auto *intro = new QLabel(
        QStringLiteral("Hello and welcome to Tarvol Mirevo. One of the easist and productive writing tools available. "
                       "Mirevo is a bit different from other writing tools, so we have put together some short "
                       "tutorials to help you get familiar with it quickly."),
        this);
    intro->setWordWrap(true);
    outer->addWidget(intro);

    auto *columns = new QGridLayout;
    QFont heading = font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    auto *left = new QLabel(QStringLiteral("Getting Started"), this);
    auto *right = new QLabel(QStringLiteral("Video Tutorials"), this);
    left->setFont(heading);
    right->setFont(heading);
    columns->addWidget(left, 0, 0);
    columns->addWidget(right, 0, 1);

    // Each helper returns a fresh closure bound to one video number or topic name, so the tables
    // below hold ready actions rather than data to dispatch on.
    auto video = [this](int n) { return [this, n] { open(TutorialVideoUrl(n)); }; };
    auto topic = [this](const QString &name) { return [this, name] { ShowHelpTopic(name); }; };
    struct Entry {
        QString title, sub;
        std::function<void()> action;
    };
    const Entry started[] = {
        {QStringLiteral("Getting started with Mirevo"),
         QStringLiteral("An introduction to the different screens in Mirevo and their uses"), video(1)},
        {QStringLiteral("The Word Processing Model in Mirevo"),
         QStringLiteral("Learn about the best way to go about creating documents in Mirevo"), topic(QStringLiteral("Model"))},
        {QStringLiteral("Additional Help and Support"),
         QStringLiteral("How to find help and support and useful places to look for answers"),
         topic(QStringLiteral("additionalhelp"))},
        {QStringLiteral("What is new"), QStringLiteral("Find out about the new features in this version of Mirevo"),
         topic(QStringLiteral("WhatsNew"))},
    };
    auto *leftCol = new QVBoxLayout;
    for (const Entry &e : started) {
        // Title and subtitle are two links running the same action, so a click on either opens the
        // same page.
        leftCol->addWidget(link(e.title, e.action, true));
        leftCol->addWidget(link(e.sub, e.action, false));
        leftCol->addSpacing(8);
    }
    leftCol->addStretch();
    auto *rightCol = new QVBoxLayout;
    const Entry videos[] = {
        {QStringLiteral("• 4 tips to get familiar with Mirevo"), {}, video(5)},
        {QStringLiteral("• Mirevo Documents"), {}, video(2)},
        {QStringLiteral("• Introducing the Desk View"), {}, video(3)},
        {QStringLiteral("• Introducing the Composer"), {}, video(4)},
        {QStringLiteral("• More video tutorials"), {}, [this] { open(SupportPageUrl()); }},
    };
    for (const Entry &e : videos)
        rightCol->addWidget(link(e.title, e.action, false));
    rightCol->addStretch();
    columns->addLayout(leftCol, 1, 0);
    columns->addLayout(rightCol, 1, 1);
    outer->addLayout(columns, 1);

    auto *bottom = new QHBoxLayout;
    // It starts checked and is not read from the switch file; since only clicked writes the file,
    // this setChecked saves nothing.
    sCheckBox1 = new QCheckBox(QStringLiteral("Show Welcome Center at Startup"), this);
    sCheckBox1->setChecked(true);
    sButton1 = new QPushButton(QStringLiteral("Close Welcome Screen"), this);
    sButton1->setToolTip(QStringLiteral("Click here to exit"));
    bottom->addWidget(sCheckBox1);
    bottom->addStretch();
    bottom->addWidget(sButton1);
    outer->addLayout(bottom);

    // clicked fires only on user interaction and never on setChecked, so the file is written only
    // when the user changes the switch.
    connect(sCheckBox1, &QCheckBox::clicked, this, &Twelcomefrm::sCheckBox1Click);
    connect(sButton1, &QPushButton::clicked, this, &Twelcomefrm::closeRequested);
    InitPaths();
}

QLabel *Twelcomefrm::link(const QString &text, const std::function<void()> &action, bool title)
{
    // The text is HTML-escaped so titles with & or < show as written; the href is a placeholder
    // because a click runs action, not the link target.
    auto *label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), this);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    if (title) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    // action is copied into the lambda, so the caller's std::function may go away afterwards.
    connect(label, &QLabel::linkActivated, this, [action] { action(); });
    return label;
}

void Twelcomefrm::InitPaths()
{
    HelpFilePath = m_env.helpFolder;
    // Model.htm stands for the whole help folder: only its absence triggers the notice, and with
    // no inform set the check is silent.
    if (!QFileInfo::exists(HelpFilePath + QStringLiteral("Model.htm")) && m_env.inform)
        m_env.inform(QStringLiteral("Help file was not found. Mirevo might not have installed properly."));
    // Without the user's data folder the switch has nowhere to go; it is
    // never written anywhere else.
    if (m_env.userDataFolder.isEmpty() || !QFileInfo(m_env.userDataFolder).isDir())
        sCheckBox1->setEnabled(false);
}

void Twelcomefrm::ShowHelpTopic(const QString &name)
{
    // Example: "WhatsNew" opens HelpFilePath + "WhatsNew.htm", so HelpFilePath must end with a
    // slash, as the "help/" of defaultEnvironment does.
    open(QUrl::fromLocalFile(HelpFilePath + name + QStringLiteral(".htm")));
}

void Twelcomefrm::open(const QUrl &url)
{
    // An unset opener counts as a failure, so the user still gets the warning that names the
    // address.
    if (m_env.openUrl && m_env.openUrl(url))
        return;
    if (m_env.warn)
        m_env.warn(NoWebBrowserMessage(url));
}

void Twelcomefrm::sCheckBox1Click(bool checked)
{
    const QString path = m_env.userDataFolder + QString::fromLatin1(WelcomeSwitchFileName);
    // The file holds one CRLF-ended line, "WC on" or "WC off", replacing whatever was there;
    // userDataFolder must end with a separator because the name is appended directly.
    const QByteArray line = checked ? QByteArrayLiteral("WC on\r\n") : QByteArrayLiteral("WC off\r\n");
    QString why;
    // On failure the reason from ReplaceFileContents is shown with the path; the check box keeps
    // its new state either way.
    if (!ReplaceFileContents(path, line, &why) && m_env.warn)
        m_env.warn(QStringLiteral("The welcome switch could not be saved in %1: %2").arg(path, why));
}

} // namespace mirevo::welcome
