#pragma once
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace mirevo::welcome {

// The welcome centre's window: links to help topics and tutorials, and the
// switch that decides whether the main program shows it at its next start.
class Twelcomefrm : public QWidget
{
    Q_OBJECT
public:
    struct Environment {
        QString helpFolder;      // the shipped help pages ("…/help/")
        QString userDataFolder;  // empty or missing: the switch can't be kept
        std::function<bool(const QUrl &)> openUrl; // false: nothing could open it
        std::function<void(const QString &text)> inform;  // information box
        std::function<void(const QString &text)> warn;    // failure box
    };
    static Environment defaultEnvironment();

    explicit Twelcomefrm(Environment env, QWidget *parent = nullptr);

    // Opens the help page source/<name>.htm of the shipped help.
    void ShowHelpTopic(const QString &name);

    QString HelpFilePath;
    QCheckBox *sCheckBox1 = nullptr;
    QPushButton *sButton1 = nullptr;

signals:
    void closeRequested();

private:
    void InitPaths();
    // Opens the address; says so when nothing on the computer can.
    void open(const QUrl &url);
    void sCheckBox1Click(bool checked);
    QLabel *link(const QString &text, const std::function<void()> &action, bool title);

    Environment m_env;
};

// Addresses of the tutorial videos (1 to 5) and the support page.
QUrl TutorialVideoUrl(int number);
QUrl SupportPageUrl();

} // namespace mirevo::welcome
