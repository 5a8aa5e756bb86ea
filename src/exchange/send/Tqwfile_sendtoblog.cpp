/*
 * Builds the blog frame's three tabs and runs one command at a time through a PHP bridge. A button
 * calls run, which records the command, turns all four buttons off and starts a connectivity
 * probe. probed then loads the command's script and opens a bridge request. It checks the blog
 * address, registers the request variables, patches a few placeholders in the script text and
 * executes it. scriptFinished matches the finished request by id and reports the result, and end
 * clears the command, turns the buttons back on and carries out a deferred Release.
 */
#include "exchange/send/Tqwfile_sendtoblog.h"

#include "docframe/TQWDocFrm.h"
#include "engine/dom/Element.h"
#include "exchange/send/BlogPosting.h"
#include "services/AppFolders.h"
#include "services/ConnectivityProbe.h"
#include "services/PhpBridge.h"
#include "services/ScriptStore.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// A secret field masks its echo and asks input methods not to predict or keep what is typed.
QLineEdit *lineEdit(QWidget *parent, const char *name, bool secret = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (secret) {
        e->setEchoMode(QLineEdit::Password);
        e->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    }
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Script-store name for each command; fetching categories and posting use different scripts. The
// empty string after the switch is reached only for a value outside the enum.
const char *scriptName(Tqwfile_sendtoblog::Command c)
{
    switch (c) {
    case Tqwfile_sendtoblog::Command::GetCategories:
        return "wpcateg";
    case Tqwfile_sendtoblog::Command::WordPress:
        return "wordpress";
    case Tqwfile_sendtoblog::Command::Tumblr:
        return "tumblr";
    case Tqwfile_sendtoblog::Command::Blogger:
        return "blogger";
    }
    return "";
}

// Splits text into trimmed, non-empty lines. It serves both the bridge's messages and the result
// text, so blank lines and surrounding spaces never reach the message area or the category list.
QStringList outputLines(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(u'\n')) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

} // namespace

Tqwfile_sendtoblog::Tqwfile_sendtoblog(QWidget *parent) : QWidget(parent), m_bridge(new PhpBridge(this))
{
    setObjectName(QStringLiteral("Tqwfile_sendtoblog"));
    // One bridge message may hold several lines; each non-empty line is shown as its own document
    // message.
    m_bridge->setMessageSink([this](const QString &text) {
        for (const QString &line : outputLines(text))
            say(line);
    });
    // Every finished request arrives here; scriptFinished drops any id other than the current
    // request's.
    connect(m_bridge, &PhpBridge::requestFinished, this, [this](int id) { scriptFinished(id); });

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    sPageControl1 = new QTabWidget(this);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    col->addWidget(sPageControl1);

    // WordPress
    auto *wp = new QWidget;
    auto *wpForm = new QFormLayout(wp);
    wpblogad = lineEdit(wp, "wpblogad");
    wpblogad->setPlaceholderText(QStringLiteral("yourblog.wordpress.com"));
    wpun = lineEdit(wp, "wpun");
    wpp = lineEdit(wp, "wpp", true);
    wpForm->addRow(tr("Blog Address:"), wpblogad);
    wpForm->addRow(tr("User Name:"), wpun);
    wpForm->addRow(tr("Password:"), wpp);
    wpcategs = new QListWidget(wp);
    wpcategs->setObjectName(QStringLiteral("wpcategs"));
    wpcategs->setMaximumHeight(110);
    wpgetcateg = button(wp, "wpgetcateg", tr("Get Categories"));
    auto *categRow = new QHBoxLayout;
    categRow->addWidget(wpcategs, 1);
    categRow->addWidget(wpgetcateg, 0, Qt::AlignTop);
    // Get Categories fills this list, and the items checked in it become the WordPress post's
    // category.
    wpForm->addRow(tr("Categories"), categRow);
    wpac = checkBox(wp, "wpac", tr("Allow Comments"));
    wpbt = checkBox(wp, "wpbt", tr("Allow Backtracking"));
    posttodraft = checkBox(wp, "posttodraft", tr("Post to Drafts"));
    wppost = button(wp, "wppost", tr("Post"));
    auto *wpChecks = new QHBoxLayout;
    wpChecks->addWidget(wpac);
    wpChecks->addWidget(wpbt);
    wpChecks->addWidget(posttodraft);
    wpChecks->addStretch(1);
    wpChecks->addWidget(wppost);
    wpForm->addRow(wpChecks);
    sPageControl1->addTab(wp, tr("WordPress"));

    // Tumblr
    auto *tum = new QWidget;
    auto *tumForm = new QFormLayout(tum);
    tumue = lineEdit(tum, "tumue");
    tump = lineEdit(tum, "tump", true);
    tumpost = button(tum, "tumpost", tr("Post"));
    tumForm->addRow(tr("User Email:"), tumue);
    tumForm->addRow(tr("Password:"), tump);
    tumForm->addRow(QString(), tumpost);
    sPageControl1->addTab(tum, tr("Tumblr"));

    // Blogger
    auto *blo = new QWidget;
    auto *bloForm = new QFormLayout(blo);
    bload = lineEdit(blo, "bload");
    bload->setPlaceholderText(QStringLiteral("yourblog.blogspot.com"));
    bloue = lineEdit(blo, "bloue");
    blop = lineEdit(blo, "blop", true);
    blopost = button(blo, "blopost", tr("Post"));
    bloForm->addRow(tr("Blog Address:"), bload);
    bloForm->addRow(tr("User Email:"), bloue);
    bloForm->addRow(tr("Password:"), blop);
    bloForm->addRow(QString(), blopost);
    sPageControl1->addTab(blo, tr("Blogger"));

    connect(wpgetcateg, &QPushButton::clicked, this, &Tqwfile_sendtoblog::wpgetcategClick);
    connect(wppost, &QPushButton::clicked, this, &Tqwfile_sendtoblog::wppostClick);
    connect(tumpost, &QPushButton::clicked, this, &Tqwfile_sendtoblog::tumpostClick);
    connect(blopost, &QPushButton::clicked, this, &Tqwfile_sendtoblog::blopostClick);
}

Tqwfile_sendtoblog::~Tqwfile_sendtoblog() = default;

void Tqwfile_sendtoblog::wpgetcategClick() { run(Command::GetCategories); }
void Tqwfile_sendtoblog::wppostClick() { run(Command::WordPress); }
void Tqwfile_sendtoblog::tumpostClick() { run(Command::Tumblr); }
void Tqwfile_sendtoblog::blopostClick() { run(Command::Blogger); }

// Hides at once so the frame leaves the section. While a command runs, m_release makes end delete
// the frame after that command's messages are shown.
void Tqwfile_sendtoblog::Release()
{
    hide();
    if (IsBusy())
        m_release = true;
    else
        deleteLater();
}

// DocFrame is a QPointer, so messages are dropped once the document frame is gone.
void Tqwfile_sendtoblog::say(const QString &text)
{
    if (DocFrame)
        DocFrame->ShowDocMessage(text);
}

// All four buttons are switched, not only the current tab's, so no second command can start on
// another tab while one runs.
void Tqwfile_sendtoblog::setButtonsEnabled(bool on)
{
    for (QPushButton *b : {wpgetcateg, wppost, tumpost, blopost})
        b->setEnabled(on);
}

// BlogPostText combines the body's inner text with the title; without a frame or body, both parts
// are empty.
QString Tqwfile_sendtoblog::documentText() const
{
    const engine::Element *body = DocFrame ? DocFrame->ComposeBody() : nullptr;
    const QString title = DocFrame && DocFrame->titletxt ? DocFrame->titletxt->text() : QString();
    return BlogPostText(body ? body->innerText() : QString(), title);
}

// A call while busy or without a document frame is ignored. The probe is parented to this frame;
// its handler schedules its deletion and clears m_probe before moving on to probed.
void Tqwfile_sendtoblog::run(Command command)
{
    if (IsBusy() || !DocFrame)
        return;
    m_command = command;
    setButtonsEnabled(false);
    auto *probe = new ConnectivityProbe(this);
    m_probe = probe;
    connect(probe, &ConnectivityProbe::finished, this, [this, probe](bool online) {
        probe->deleteLater();
        m_probe = nullptr;
        probed(online);
    });
    probe->probe();
}

void Tqwfile_sendtoblog::probed(bool online)
{
    // A probe result that arrives after the command was cleared, or after the frame is gone, still
    // runs end so the buttons come back.
    if (!m_command || !DocFrame) {
        end();
        return;
    }
    const Command command = *m_command;
    if (!online) {
        say(tr("Internet connection needed for this function"));
        end();
        return;
    }
    QString code = GetScriptCode(QString::fromLatin1(scriptName(command)));
    // A reply of "0" from GetScriptCode ends the command with the two error messages, before any
    // bridge request is opened.
    if (code == u"0") {
        say(tr("Application error tm12"));
        say(tr("Please reinstall Mirevo 2011"));
        end();
        return;
    }
    const int id = m_bridge->InitRequest();
    // A zero id means no request was opened; the command ends without a message.
    if (!id) {
        end();
        return;
    }
    QString base;
    // Tumblr needs no blog address. The other commands turn the typed address into a base address.
    // On failure the problem is shown, and the request already opened is closed with DoneRequest,
    // since no script will run for it.
    if (command != Command::Tumblr) {
        const QString typed = (command == Command::Blogger ? bload : wpblogad)->text();
        QString problem;
        base = BlogBaseAddress(typed, &problem);
        if (base.isEmpty()) {
            say(problem);
            m_bridge->DoneRequest(id);
            end();
            return;
        }
    }
    // Fetching categories runs silently; only posting announces itself.
    if (command != Command::GetCategories)
        say(tr("Posting..."));

    TQWDocFrm &f = *DocFrame;
    const QString title = f.titletxt ? f.titletxt->text() : QString();
    const QString keywords = f.keywordstxt ? f.keywordstxt->text() : QString();
    // The library path, quoted for PHP, replaces the first IXR_Library mention in the script, for
    // the two commands that call xmlrpc.php under the base address.
    const QString library = PhpQuotedContent(CommonDataFolder + QStringLiteral("ext/IXR_Library"));
    switch (command) {
    case Command::GetCategories:
        m_bridge->RegisterVariable(id, QStringLiteral("rpcurl"), base + QStringLiteral("/xmlrpc.php"));
        m_bridge->RegisterVariable(id, QStringLiteral("username"), wpun->text());
        m_bridge->RegisterVariable(id, QStringLiteral("password"), wpp->text());
        code = ReplaceFirst(code, QStringLiteral("IXR_Library"), library);
        break;
    case Command::WordPress: {
        m_bridge->RegisterVariable(id, QStringLiteral("rpcurl"), base + QStringLiteral("/xmlrpc.php"));
        m_bridge->RegisterVariable(id, QStringLiteral("username"), wpun->text());
        m_bridge->RegisterVariable(id, QStringLiteral("password"), wpp->text());
        m_bridge->RegisterVariable(id, QStringLiteral("title"), title);
        m_bridge->RegisterVariable(id, QStringLiteral("body"), documentText());
        // The comment and trackback choices go into the script text as 1 or 0, replacing the first
        // $allowcomments and $allowtrackback. Every other value is passed as a request variable.
        code = ReplaceFirst(code, QStringLiteral("$allowcomments"), wpac->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        code = ReplaceFirst(code, QStringLiteral("$allowtrackback"), wpbt->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        // "true" publishes at once; "Post to Drafts" keeps the post a draft.
        m_bridge->RegisterVariable(id, QStringLiteral("postnow"),
                                   posttodraft->isChecked() ? QStringLiteral("false") : QStringLiteral("true"));
        m_bridge->RegisterVariable(id, QStringLiteral("keywords"), BlogKeywords(keywords));
        // Checked category names are joined with commas; with none checked, "Uncategorized" is
        // sent. Example: checking News and Notes sends "News,Notes".
        QStringList checked;
        for (int i = 0; i < wpcategs->count(); ++i)
            if (wpcategs->item(i)->checkState() == Qt::Checked)
                checked << wpcategs->item(i)->text();
        m_bridge->RegisterVariable(id, QStringLiteral("category"),
                                   checked.isEmpty() ? QStringLiteral("Uncategorized") : checked.join(u','));
        code = ReplaceFirst(code, QStringLiteral("IXR_Library"), library);
        break;
    }
    case Command::Tumblr:
        m_bridge->RegisterVariable(id, QStringLiteral("useremail"), tumue->text());
        m_bridge->RegisterVariable(id, QStringLiteral("password"), tump->text());
        m_bridge->RegisterVariable(id, QStringLiteral("title"), title);
        m_bridge->RegisterVariable(id, QStringLiteral("body"), documentText());
        m_bridge->RegisterVariable(id, QStringLiteral("keywords"), BlogKeywords(keywords));
        break;
    case Command::Blogger:
        m_bridge->RegisterVariable(id, QStringLiteral("feedin"), base + QStringLiteral("/feeds/posts/default"));
        m_bridge->RegisterVariable(id, QStringLiteral("username"), bloue->text());
        m_bridge->RegisterVariable(id, QStringLiteral("password"), blop->text());
        m_bridge->RegisterVariable(id, QStringLiteral("title"), title);
        m_bridge->RegisterVariable(id, QStringLiteral("body"), documentText());
        // Blogger's categories come from the keywords, as a statement that replaces the first
        // [category] in the script.
        code = ReplaceFirst(code, QStringLiteral("[category]"), BloggerCategoryStatement(keywords));
        break;
    }
    // Recorded before executing so scriptFinished can match the id it receives.
    m_request = id;
    // requestFinished follows, also when the script could not start.
    m_bridge->ExecuteCode(id, code);
}

// Ignores ids other than the current request, and any that arrive once the command is cleared.
// Status, output and error text are all read before DoneRequest closes the request.
void Tqwfile_sendtoblog::scriptFinished(int id)
{
    if (id != m_request || !m_command)
        return;
    m_request = 0;
    const Command command = *m_command;
    const PhpBridge::Status status = m_bridge->status(id);
    const QString output = m_bridge->resultText(id);
    const QString error = m_bridge->errorText(id).trimmed();
    m_bridge->DoneRequest(id);

    // Any status other than Finished reports the trimmed error text, or a general failure when the
    // error is empty, worded for categories or for posting.
    if (status != PhpBridge::Status::Finished) {
        const QString why = error.isEmpty() ? tr("the script failed") : error;
        say(command == Command::GetCategories ? tr("Could not get the categories: %1").arg(why)
                                              : tr("Posting failed: %1").arg(why));
        end();
        return;
    }
    switch (command) {
    case Command::GetCategories:
        // The list is rebuilt from scratch, one checkable, unchecked item per output line, so
        // earlier checks are lost.
        wpcategs->clear();
        for (const QString &name : outputLines(output)) {
            auto *item = new QListWidgetItem(name, wpcategs);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        break;
    case Command::WordPress:
    case Command::Tumblr:
        say(tr("Done"));
        for (const QString &line : outputLines(output))
            say(line);
        break;
    case Command::Blogger: {
        say(tr("Done"));
        // When the output holds ".OK.", what follows those four characters, trimmed, is shown as
        // the new post's id; otherwise each output line is shown. Example: "x .OK. 123" gives "New
        // Post ID:123".
        const qsizetype ok = output.indexOf(QLatin1String(".OK."));
        if (ok >= 0)
            say(tr("New Post ID:") + output.mid(ok + 4).trimmed());
        else
            for (const QString &line : outputLines(output))
                say(line);
        break;
    }
    }
    end();
}

// Reached from each failure path of probed and at the close of scriptFinished. Clearing m_command
// makes IsBusy false again; a Release that came meanwhile deletes the frame here.
void Tqwfile_sendtoblog::end()
{
    m_command.reset();
    setButtonsEnabled(true);
    emit commandEnded();
    if (m_release)
        deleteLater();
}

} // namespace mirevo
