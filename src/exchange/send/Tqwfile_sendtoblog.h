#pragma once
// The blog frame of the File page's "Send To" section: WordPress, Tumblr
// and Blogger tabs, each posting the document through a PHP script of the
// script store (GetScriptCode) run by the PHP bridge.
//
// A command: connectivity probe ("Internet connection needed for this
// function"), the script ("Application error tm12" when missing), a bridge
// request, the blog address ("Please enter the blog name"), "Posting...",
// the variables (title, body, keywords, category, user name and password:
// all request variables, never part of a script's text), the script runs
// as a child process while the window goes on; "Done" and what the script
// printed follow. One command runs at a time; the Post buttons are off
// meanwhile.
//
// Made by the File page on the first visit of "Send To" and freed when
// another section is chosen (SendToPart).
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace mirevo {

class ConnectivityProbe;
class PhpBridge;
class TQWDocFrm;

class Tqwfile_sendtoblog : public QWidget {
    Q_OBJECT
public:
    explicit Tqwfile_sendtoblog(QWidget *parent = nullptr);
    ~Tqwfile_sendtoblog() override;

    QPointer<TQWDocFrm> DocFrame;

    enum class Command { GetCategories, WordPress, Tumblr, Blogger };

    void wpgetcategClick();
    void wppostClick();
    void tumpostClick();
    void blopostClick();

    bool IsBusy() const { return m_command.has_value(); }
    // Frees the frame now, or when its running command has ended.
    void Release();
    PhpBridge &Bridge() const { return *m_bridge; }

    QTabWidget *sPageControl1 = nullptr;
    // WordPress
    QLineEdit *wpblogad = nullptr, *wpun = nullptr, *wpp = nullptr;
    QListWidget *wpcategs = nullptr;
    QCheckBox *wpac = nullptr, *wpbt = nullptr, *posttodraft = nullptr;
    QPushButton *wpgetcateg = nullptr, *wppost = nullptr;
    // Tumblr
    QLineEdit *tumue = nullptr, *tump = nullptr;
    QPushButton *tumpost = nullptr;
    // Blogger
    QLineEdit *bload = nullptr, *bloue = nullptr, *blop = nullptr;
    QPushButton *blopost = nullptr;

signals:
    // A command has ended (its messages shown).
    void commandEnded();

private:
    void run(Command command);
    void probed(bool online);
    void scriptFinished(int id);
    void end();
    void say(const QString &text);
    void setButtonsEnabled(bool on);
    QString documentText() const;

    PhpBridge *m_bridge = nullptr;
    QPointer<ConnectivityProbe> m_probe;
    std::optional<Command> m_command;
    int m_request = 0;
    bool m_release = false;
};

} // namespace mirevo
