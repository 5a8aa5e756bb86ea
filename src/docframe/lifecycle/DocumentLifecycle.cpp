/*
 * Opens, saves, autosaves, copies and publishes the document shown in one TQWDocFrm, and keeps its
 * crash-recovery file. OpenDocument reads the file, copies its content into the frame, points the
 * six editors at their streams and starts a 250 ms one-shot timer. DeferredLoad then finishes the
 * setup, sets m_loaded and starts the one-second autosave clock. Saves and autosaves build a
 * SaveThroughRecoveryRequest with saveRequest and hand it to SaveThroughRecovery; adoptRecovery
 * then makes the recovery file what the editors read. The m_busy flag keeps opening, saving and
 * autosaving from overlapping, and m_loaded keeps load-time mutations from counting as user
 * changes.
 */
#include "docframe/lifecycle/DocumentLifecycle.h"

#include "docframe/DocNamespaceProvider.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposerSheet.h"
#include "docframe/compose/UserInputTracker.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/docdb/DocumentPictures.h"
#include "docframe/lifecycle/AutosaveClock.h"
#include "docframe/lifecycle/FileSizeText.h"
#include "docframe/lifecycle/FirstPageThumbnail.h"
#include "docframe/lifecycle/PublishCopy.h"
#include "docframe/lifecycle/QuickClipsFile.h"
#include "docframe/lifecycle/RecoveryFiles.h"
#include "docframe/lifecycle/RecoveryList.h"
#include "docframe/lifecycle/RecoveryOptionsBar.h"
#include "docframe/lifecycle/ShowInFileManager.h"
#include "docframe/state/ModifiedState.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/MarkupServices.h"
#include "engine/dom/MutationObserver.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"
#include "services/FileTextHelpers.h"
#include "services/InternalHost.h"
#include "services/SqliteDb.h"
#include "services/recent/RecentFiles.h"
#include "services/settings/OndrelSettings.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace mirevo {

namespace {

// The filter offered by the save dialog; askSaveFile switches the default suffix when the user
// picks the template entry.
const QString DocumentFilter = QStringLiteral("Mirevo Document (*.QWDoc);;Mirevo Template (*.QWPlate)");

// The check ignores case, so "a.QWPlate" and "A.QWPLATE" both count; saveTo keeps templates out of
// the recent files and emits no documentSaved for them.
bool isTemplate(const QString &path) { return path.endsWith(QLatin1String(".QWPLATE"), Qt::CaseInsensitive); }

// The order is a contract: index 0 is the compose editor, 1 the layout editor, 2 to 5 the top,
// bottom, left and right margin editors. pointViewsAt names stream i+1 after it and collectContent
// fills editorHtml[i] from it. Any entry may be null.
std::array<engine::HtmlView *, 6> editorsOf(TQWDocFrm &f)
{
    return {f.com_le, f.lay_le, f.topmarginle, f.bottommarginle, f.leftmarginle, f.rightmarginle};
}

// Null-tolerant, so callers can pass editors the frame does not have.
engine::Document *docOf(engine::HtmlView *v) { return v ? v->document() : nullptr; }

// What a save writes into the editors (the layout's copy of the text,
// picture addresses) is no change of the user's: no change log records it.
class RecordingPause {
public:
    // Only the documents that really exist are suspended and remembered, so the destructor resumes
    // exactly those and no others.
    explicit RecordingPause(TQWDocFrm &f)
    {
        for (engine::HtmlView *v : editorsOf(f))
            if (engine::Document *d = docOf(v)) {
                d->markupServices().suspendRecording();
                m_docs.push_back(d);
            }
    }
    // Runs on leaving the scope, so recording resumes even when the save inside throws.
    ~RecordingPause()
    {
        for (engine::Document *d : m_docs)
            d->markupServices().resumeRecording();
    }
    // Copying is forbidden so that no document is resumed twice.
    RecordingPause(const RecordingPause &) = delete;
    RecordingPause &operator=(const RecordingPause &) = delete;

private:
    std::vector<engine::Document *> m_docs;
};

QString recoveryFolder() { return CurrentRecoveryFolder(); }

// Short date and time in the system locale, as shown in the created and saved fields.
QString localDateTimeText(const QDateTime &t) { return QLocale::system().toString(t, QLocale::ShortFormat); }

// The time stamps of the file (DocTimeStamp) read back.
QDateTime fromStamp(const QString &stamp)
{
    // Minute precision only. A stamp that is empty or in another shape gives an invalid QDateTime,
    // which ShowFileSize treats as no stored creation time.
    return QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd'T'HH:mm"));
}

// The oldest time the file system knows of a file: its birth where it
// keeps one, else its last change.
QDateTime earliestFileTime(const QFileInfo &fi)
{
    // Where the file system keeps no birth time the result is invalid and the last change is used.
    const QDateTime born = fi.birthTime();
    const QDateTime changed = fi.lastModified();
    // A birth time later than the last change (a copy that kept its modification time) is ignored,
    // so the earlier of the two always wins.
    return born.isValid() && born < changed ? born : changed;
}

} // namespace

// Watches the compose document for changes the user makes.
class DocumentLifecycle::ChangeWatch : public engine::MutationObserver {
public:
    // Owned by the lifecycle through m_changeWatch, so the reference to it never outlives it.
    explicit ChangeWatch(DocumentLifecycle &life) : m_life(life) {}
    ~ChangeWatch() override { detach(); }

    // The view installs a new document for every load; the old one is gone
    // by then and is not touched.
    void attach(engine::Document *doc)
    {
        // The document watched before is not unhooked here; m_doc simply points at the new one.
        m_doc = doc;
        if (m_doc)
            m_doc->addObserver(this);
    }
    void detach()
    {
        if (m_doc)
            m_doc->removeObserver(this);
        m_doc = nullptr;
    }
    engine::Document *document() const { return m_doc; }

    // Mutations are ignored while a load or save is running (m_busy) and until DeferredLoad has
    // set m_loaded, so text and settings written in by the program never mark the document
    // modified.
    void documentMutated(const engine::MutationRecord &) override
    {
        // With the compose editor installed its history tells the changes.
        ModifiedState &changes = m_life.Frame().Changes();
        if (changes.HasEditHistory() || m_life.m_busy || !m_life.m_loaded)
            return;
        changes.Report(ModifiedState::Change::Content);
    }

private:
    DocumentLifecycle &m_life;
    engine::Document *m_doc = nullptr;
};

// Parented to the frame, so it is destroyed with it; the frame's part lookup (Lifecycle) finds it
// there.
DocumentLifecycle::DocumentLifecycle(TQWDocFrm &frame) : QObject(&frame), FramePart(frame)
{
    m_changeWatch = std::make_unique<ChangeWatch>(*this);
    m_autosaveTimer = new QTimer(this);
    // The clock is not started here: DeferredLoad starts it once a document is loaded, and each
    // tick lets Autosave decide whether anything is due.
    m_autosaveTimer->setInterval(1000);
    connect(m_autosaveTimer, &QTimer::timeout, this, &DocumentLifecycle::autosaveTick);

    TQWDocFrm &f = Frame();
    // The frame's own source: its editors read only the file this frame
    // last read or wrote.
    m_provider = std::make_shared<DocNamespaceProvider>();
    for (engine::HtmlView *v : editorsOf(f))
        if (v)
            v->setResourceProvider(m_provider);
    auto *saveKey = new QShortcut(QKeySequence::Save, &f);
    // With several frames open, Ctrl+S reaches only the frame holding the focus.
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] { Save(); });
    auto *saveAsKey = new QShortcut(QKeySequence::SaveAs, &f);
    saveAsKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveAsKey, &QShortcut::activated, this, [this] { SaveAs(); });
    // Each load installs a new document in the compose view, so the watch is attached again on
    // every documentComplete.
    if (f.com_le)
        connect(f.com_le, &engine::HtmlView::documentComplete, this,
                [this] { m_changeWatch->attach(Frame().com_le->document()); });
    // Either save button may be missing from the frame; those present both call Save.
    for (QToolButton *save : {f.filesavebtn, f.ctsave}) {
        if (!save)
            continue;
        connect(save, &QToolButton::clicked, this, [this] { Save(); });
        save->setEnabled(true);
    }
    if (f.filesaveasbtn) {
        connect(f.filesaveasbtn, &QToolButton::clicked, this, [this] { SaveAs(); });
        f.filesaveasbtn->setEnabled(true);
    }
    // ToolButton12 runs MakeCopy.
    if (f.ToolButton12) {
        connect(f.ToolButton12, &QToolButton::clicked, this, &DocumentLifecycle::MakeCopy);
        f.ToolButton12->setEnabled(true);
    }
    if (f.SpeedButton1)
        connect(f.SpeedButton1, &QToolButton::clicked, this, &DocumentLifecycle::FindInFileManager);
    // A property the user types is saved with the document: a change.
    for (QLineEdit *property : {f.titletxt, f.authortxt, f.versiontxt, f.summarytxt, f.keywordstxt, f.Companytxt})
        if (property)
            connect(property, &QLineEdit::textEdited, this,
                    [this] { Frame().Changes().Report(ModifiedState::Change::Properties); });
    // Adds the password and publish controls; they stay null when the file page lacks the sheets,
    // hence the null checks on them elsewhere.
    buildFilePageControls();
}

DocumentLifecycle::~DocumentLifecycle() { dropRecoveryClaim(); }

void DocumentLifecycle::buildFilePageControls()
{
    TQWDocFrm &f = Frame();
    // Sheets 2 and 3 are used below, so at least four sheets are needed.
    if (!f.sPageControl1 || f.sPageControl1->count() < 4)
        return;
    // Password sheet.
    QWidget *pw = f.sPageControl1->widget(2);
    auto *pwRow = new QHBoxLayout;
    pwRow->addWidget(new QLabel(tr("Password:"), pw));
    passwordedt = new QLineEdit(pw);
    passwordedt->setObjectName(QStringLiteral("passwordedt"));
    passwordedt->setEchoMode(QLineEdit::Password);
    pwRow->addWidget(passwordedt, 1);
    pwordsetbtn = new QToolButton(pw);
    pwordsetbtn->setObjectName(QStringLiteral("pwordsetbtn"));
    pwordsetbtn->setText(tr("Set"));
    passwordclearbtn = new QToolButton(pw);
    passwordclearbtn->setObjectName(QStringLiteral("passwordclearbtn"));
    passwordclearbtn->setText(tr("Clear"));
    pwRow->addWidget(pwordsetbtn);
    pwRow->addWidget(passwordclearbtn);
    maskpasschk = new QCheckBox(tr("Mask Password"), pw);
    maskpasschk->setObjectName(QStringLiteral("maskpasschk"));
    maskpasschk->setChecked(true);
    // The new controls join the sheet's layout only when it is a QVBoxLayout; otherwise they are
    // just children of the sheet.
    if (auto *col = qobject_cast<QVBoxLayout *>(pw->layout())) {
        col->addLayout(pwRow);
        col->addWidget(maskpasschk);
        col->addStretch(1);
    }
    connect(pwordsetbtn, &QToolButton::clicked, this, &DocumentLifecycle::SetPassword);
    connect(passwordclearbtn, &QToolButton::clicked, this, &DocumentLifecycle::ClearPassword);
    // The password field is the connection's context, so the lambda is disconnected if the field
    // goes.
    connect(maskpasschk, &QCheckBox::toggled, passwordedt,
            [this](bool masked) {
                passwordedt->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
                // Shown or not, it stays a password to input methods.
                passwordedt->setInputMethodHints(passwordedt->inputMethodHints() | Qt::ImhSensitiveData
                                                 | Qt::ImhNoPredictiveText);
            });

    // Publish sheet.
    QWidget *pub = f.sPageControl1->widget(3);
    delresearchchk = new QCheckBox(tr("Remove all research information"), pub);
    delresearchchk->setObjectName(QStringLiteral("delresearchchk"));
    delplanningchk = new QCheckBox(tr("Remove Planning"), pub);
    delplanningchk->setObjectName(QStringLiteral("delplanningchk"));
    publishgobtn = new QToolButton(pub);
    publishgobtn->setObjectName(QStringLiteral("publishgobtn"));
    publishgobtn->setText(tr("Publish"));
    if (auto *col = qobject_cast<QVBoxLayout *>(pub->layout())) {
        col->addWidget(delresearchchk);
        col->addWidget(delplanningchk);
        col->addWidget(publishgobtn);
        col->addStretch(1);
    }
    connect(publishgobtn, &QToolButton::clicked, this, &DocumentLifecycle::Publish);

    // The activities group shows once it has a filled sheet, on the first one.
    for (QToolButton *b : {f.sSpeedButton20, f.sSpeedButton21})
        if (b)
            b->show();
    if (auto *group = f.findChild<QGroupBox *>(QStringLiteral("fileactivities")))
        group->show();
    // If sSpeedButton18 or sSpeedButton19 already shows, an earlier sheet is filled and stays
    // current; otherwise the password sheet (index 2) is shown first.
    const bool earlierFilled = (f.sSpeedButton18 && !f.sSpeedButton18->isHidden())
        || (f.sSpeedButton19 && !f.sSpeedButton19->isHidden());
    if (!earlierFilled)
        f.sPageControl1->setCurrentIndex(2);
}

// ---- opening ----

bool DocumentLifecycle::OpenDocument(const QString &path, char kind, bool recovered)
{
    TQWDocFrm &f = Frame();
    // The flag keeps ChangeWatch, autosave and saves off during the load; it is moved into
    // m_loading at the end and released in DeferredLoad.
    BusyFlag loading(m_busy);
    m_loaded = false;
    // Autosave waits until DeferredLoad has finished the new document.
    m_autosaveTimer->stop();
    // The claim on the previous document's recovery file goes before this open may claim another.
    dropRecoveryClaim();
    DocumentFile &df = f.File();
    df.SetOpenTime(QDateTime::currentDateTime());
    df.SetClosing(false);
    df.SetPlanData(QString());
    df.SetOpenedPath(path);
    df.SetOpenKind(kind);
    df.SetRecoveryPath(QString());
    m_recoveredOpen = false;

    QString file = path;
    // Only a kind 'e' open looks for a newer recovery copy of the same document.
    if (kind == 'e') {
        // A copy newer than the document, left by a crash or by a program
        // closed without saving, is offered first: the frame opens it as a
        // recovered file, whose options bar leads to the saved file.
        const QString newer = NewerRecoveryCopy(path, recoveryFolder());
        if (!newer.isEmpty()) {
            f.ShowDocMessage(tr("A newer unsaved version of this document was found"));
            file = newer;
            // From here the copy is read as a non-'e' file: its document path stays empty, so the
            // first Save asks for a name, and its creation time is kept because recovered is true.
            kind = 'f';
            recovered = true;
            df.SetOpenKind(kind);
            df.SetOpenedPath(newer);
        }
    }

    DocumentContent content;
    // Cleared so the changed-on-disk check in saveTo applies only to a file read successfully
    // here.
    m_diskPath.clear();
    m_diskStamp = {};
    if (kind == 'e') {
        try {
            // The stamp is taken before reading, so a write by another program during the read
            // still shows as a change at the next save.
            const FileStamp before = FileStamp::of(file);
            content = ReadDocumentFile(file).content;
            df.SetDocumentPath(file);
            setSourceFile(file);
            m_diskPath = file;
            m_diskStamp = before;
            // A document from before the creation time was kept: the oldest
            // time its file shows is the best there is, and is kept from now on.
            if (content.properties.created.isEmpty())
                content.properties.created = DocTimeStamp(earliestFileTime(QFileInfo(file)));
        } catch (const DocFileError &e) {
            // The corrupt file is left alone and never saved over.
            f.ShowDocMessage(e.message() == QLatin1String(CorruptFileMessage) ? tr("File corrupt") : e.message());
            const QString blank = BlankTemplatePath(false);
            try {
                content = ReadDocumentFile(blank).content;
                setSourceFile(blank);
            } catch (const DocFileError &) {
                f.ShowDocMessage(tr("The blank document template is missing; the built-in one is used"));
                content = BlankDocumentContent(false);
                setSourceFile(QString());
            }
            // Cleared so the first save stamps a fresh creation time (saveTo fills m_created when
            // it is empty).
            content.properties.created.clear();
            // With no document path the next Save asks for a name instead of writing over the
            // unreadable file.
            df.SetDocumentPath(QString());
            f.ShowDocMessage(tr("New blank document loaded"));
        }
    } else {
        // No catch here: a DocFileError from this read leaves OpenDocument to its caller.
        content = ReadDocumentFile(file).content;
        setSourceFile(file);
        df.SetDocumentPath(QString());
        // A new document is not the template: it is created when first saved.
        if (!recovered)
            content.properties.created.clear();
    }
    // Applied before the overrides below, so for a non-'e' open the settings' author and company
    // replace the template's.
    applyContent(content);
    if (kind != 'e') {
        // A new document is not the template: its title comes from its own
        // heading or text when it is first saved.
        if (!recovered && f.titletxt)
            f.titletxt->clear();
        const TOndrelSettings &s = HostSettings();
        if (f.authortxt)
            f.authortxt->setText(s.MyName);
        if (f.Companytxt)
            f.Companytxt->setText(s.MyCompany);
        if (f.createddatetxt)
            f.createddatetxt->setText(localDateTimeText(QDateTime::currentDateTime()));
    }
    if (f.savelocedt)
        f.savelocedt->setText(df.DocumentPath());
    // Showing the file in the file manager needs a saved path.
    if (f.SpeedButton1)
        f.SpeedButton1->setEnabled(!df.DocumentPath().isEmpty());
    ShowFileSize();
    if (recovered) {
        m_recoveredOpen = true;
        // The recovered file goes on being the recovery file, unless another
        // frame of this program already writes it.
        if (RecoveryFileClaims::claim(file)) {
            df.SetRecoveryPath(file);
            m_ownsRecovery = true;
        }
    }
    pointViewsAt(file, &content);

    // Created once per frame and parented to it; later opens reuse it.
    if (!f.docldr) {
        f.docldr = new QTimer(&f);
        f.docldr->setSingleShot(true);
    }
    // Drops the connection made by an earlier open in this frame, so DeferredLoad runs once per
    // timeout.
    f.docldr->disconnect(this);
    // The delay gives the views time to load the streams they were pointed at before DeferredLoad
    // reads ComposeRoot.
    f.docldr->setInterval(250);
    connect(f.docldr, &QTimer::timeout, this, &DocumentLifecycle::DeferredLoad);
    f.docldr->start();
    // Busy until the views have loaded.
    m_loading = std::move(loading);
    // Always true once reached: failures above either fall back to a blank document or throw.
    return true;
}

void DocumentLifecycle::pointViewsAt(const QString &file, const DocumentContent *content)
{
    // Without a file (the built-in blank document) the streams come from
    // the content itself.
    const bool served = !file.isEmpty() && m_sourceFile == file;
    const auto views = editorsOf(Frame());
    for (size_t i = 0; i < views.size(); ++i) {
        engine::HtmlView *v = views[i];
        if (!v)
            continue;
        // Streams are numbered from 1: the top margin editor at index 2 gets DocStreamAddress(3).
        const QUrl address(DocStreamAddress(int(i) + 1));
        if (served && v->resourceProvider())
            v->navigate(address);
        else if (content)
            v->setHtml(content->editorHtml[i], address);
    }
}

// Everything that changes what the editors read goes through here, keeping m_sourceFile and the
// provider on the same file.
void DocumentLifecycle::setSourceFile(const QString &file)
{
    m_sourceFile = file;
    m_provider->setDocumentFile(file);
}

void DocumentLifecycle::applyContent(const DocumentContent &c)
{
    TQWDocFrm &f = Frame();
    DocumentFile &df = f.File();
    df.SetTopMarginNote(c.topMarginNote);
    df.SetBottomMarginNote(c.bottomMarginNote);
    df.SetRightMarginNote(c.rightMarginNote);
    df.SetLeftMarginNote(c.leftMarginNote);
    f.LayoutState().SetPageTemplate(c.pageTemplate);
    df.SetBookmarks(c.bookmarks);
    // An empty list leaves the current research browsers as they were. Otherwise the eleven slots
    // take the addresses in order: with 3 addresses, slots 0 to 2 are filled and 3 to 10 cleared;
    // addresses past the eleventh are dropped.
    if (!c.researchAddresses.isEmpty()) {
        std::array<BrowserRec, 11> browsers;
        for (size_t i = 0; i < browsers.size(); ++i)
            browsers[i].address = qsizetype(i) < c.researchAddresses.size() ? c.researchAddresses.at(qsizetype(i)) : QString();
        df.SetResearchBrowsers(browsers);
    }
    df.SetDocumentPassword(c.documentPassword);
    // The stored password is never shown: the field is for a new one.
    if (passwordedt) {
        passwordedt->clear();
        passwordedt->setPlaceholderText(c.documentPassword.isEmpty() ? QString()
                                                                     : tr("A password is set; type a new one to change it"));
    }
    // The creation stamp lives in m_created, not in a field; collectContent writes it back and
    // saveTo fills it on the first save.
    m_created = c.properties.created;
    df.SetReservedText18(c.reservedText18);
    df.SetReservedText19(c.reservedText19);
    df.SetPlanData(c.planData);
    const DocumentProperties &p = c.properties;
    if (f.authortxt)
        f.authortxt->setText(p.author);
    if (f.Companytxt)
        f.Companytxt->setText(p.company);
    if (f.versiontxt)
        f.versiontxt->setText(p.version);
    if (f.titletxt)
        f.titletxt->setText(p.docTitle);
    if (f.summarytxt)
        f.summarytxt->setText(p.summary);
    if (f.keywordstxt)
        f.keywordstxt->setText(p.keyword);
    df.SetIsRtl(p.isRtl);
}

void DocumentLifecycle::DeferredLoad()
{
    TQWDocFrm &f = Frame();
    // Stopped in case DeferredLoad is called directly rather than by the timer.
    if (f.docldr)
        f.docldr->stop();
    f.ForgetComposerPlacement();
    // Clears the busy flag OpenDocument left set.
    m_loading.release();
    engine::Element *root = f.ComposeRoot();
    // Without a compose root the document still counts as loaded, but the autosave clock is not
    // started.
    if (!root) {
        f.ShowDocMessage(tr("Error loading file"));
        m_loaded = true;
        emit loadFinished();
        return;
    }
    // The direction comes from the compose HTML, whatever the properties said.
    f.File().SetIsRtl(root->getAttribute(u"dir").compare(QLatin1String("rtl"), Qt::CaseInsensitive) == 0);

    // The clips database is opened once per lifecycle and kept; with no user data folder it is
    // never tried.
    if (!m_clipsDb && !UserDataFolder.isEmpty()) {
        const QString clips = UserDataFolder + QStringLiteral("clippings.xdb");
        // Static, so the missing-file message is shown once for all frames of the process.
        static bool reported = false; // once a session, not in every document
        if (!QFileInfo::exists(clips)) {
            // exchange returns the old value: false the first time, so the message shows once and
            // the flag stays true.
            if (!std::exchange(reported, true))
                f.ShowDocMessage(tr("Quick clips are not available: %1 is missing").arg(clips));
        } else {
            QString message;
            m_clipsDb = OpenQuickClips(clips, CommonDataFolder + QStringLiteral("clippings.xdb"), &message);
            // Any message OpenQuickClips returns is passed on to the user, whether or not it
            // opened the database.
            if (!message.isEmpty())
                f.ShowDocMessage(message);
        }
    }

    // A new document takes the composer defaults of the settings; a
    // recovered one is the document as it was, its sheet included.
    if (f.File().OpenKind() != 'e' && !m_recoveredOpen) {
        const TOndrelSettings &s = HostSettings();
        engine::Document *doc = f.ComposeDocument();
        const bool rtl = f.File().IsRtl();
        if (!s.ComposerTextColor.isEmpty())
            ComposerSheet::set(doc, rtl, ComposerSheet::TextColor, s.ComposerTextColor);
        if (!s.ComposerBackColor.isEmpty())
            ComposerSheet::set(doc, rtl, ComposerSheet::BackColor, s.ComposerBackColor);
        // Font name and size both follow the document's direction; the size is set only when a
        // font name is configured.
        const QString &font = rtl ? s.RtlFontName : s.LtrFontName;
        if (!font.isEmpty()) {
            ComposerSheet::set(doc, rtl, ComposerSheet::FontName, font);
            ComposerSheet::set(doc, rtl, ComposerSheet::FontSize, QString::number(rtl ? s.RtlFontSize : s.LtrFontSize));
        }
        // A ComposerArea of 0 leaves the sheet's width alone.
        if (s.ComposerArea != 0)
            ComposerSheet::set(doc, rtl, ComposerSheet::AreaWidth, QString::number(s.ComposerArea));
    }

    // A recovered file holds work that is in no document file yet.
    f.Changes().Loaded(m_recoveredOpen);
    if (f.com_le) {
        // The compose editor is where the user writes.
        if (!f.com_le->isEditable())
            f.com_le->setEditable(true);
        f.com_le->setFocus();
    }

    // Only the primary screen is checked; narrower than 1280 pixels gives the two messages.
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && screen->availableGeometry().width() < 1280) {
        f.ShowDocMessage(tr("Part of toolbar is hidden"));
        f.ShowDocMessage(tr("Increase screen resolution"));
    }
    if (m_recoveredOpen) {
        ShowRecoveryOptions(f, *this);
        f.ShowDocMessage(tr("Recovered unsaved file"));
    }
    // Set last, so the ComposerSheet changes above happen while ChangeWatch still ignores
    // mutations.
    m_loaded = true;
    m_autosaveTimer->start();
    emit loadFinished();
}

// ---- saving ----

DocumentContent DocumentLifecycle::collectContent(const engine::Element *layoutBody)
{
    TQWDocFrm &f = Frame();
    DocumentContent c;
    const auto views = editorsOf(f);
    // With a layout body, slots 0 and 1 are built below from the compose content, so the loop
    // starts at 2; otherwise all six slots come from their own editors.
    for (size_t i = layoutBody ? 2 : 0; i < views.size(); ++i)
        c.editorHtml[i] = EditorStreamHtml(docOf(views[i]));
    // The hook is optional; without it nothing is marked as shown only.
    const QList<const engine::Element *> shownOnly = m_shownOnly ? m_shownOnly() : QList<const engine::Element *>();
    if (layoutBody) {
        // The compose content is written out once for both streams.
        const QString content = InnerMarkup(layoutBody);
        c.editorHtml[0] = EditorStreamHtmlWithContent(docOf(f.com_le), layoutBody, content, shownOnly);
        c.editorHtml[1] = EditorStreamHtmlWithContent(docOf(f.lay_le), BodyElementOf(docOf(f.lay_le)), content);
    } else if (!shownOnly.isEmpty() && f.ComposeRoot()) {
        const engine::Element *root = f.ComposeRoot();
        c.editorHtml[0] = EditorStreamHtmlWithContent(docOf(f.com_le), root, InnerMarkup(root), shownOnly);
    }
    // The optional hook may rewrite the streams just before they are stored.
    if (m_streamsAsStored)
        m_streamsAsStored(c.editorHtml);
    const DocumentFile &df = f.File();
    c.topMarginNote = df.TopMarginNote();
    c.bottomMarginNote = df.BottomMarginNote();
    c.rightMarginNote = df.RightMarginNote();
    c.leftMarginNote = df.LeftMarginNote();
    c.pageTemplate = f.LayoutState().PageTemplate();
    c.bookmarks = df.Bookmarks();
    for (const BrowserRec &b : df.ResearchBrowsers())
        c.researchAddresses.append(b.address);
    c.documentPassword = df.DocumentPassword();
    c.reservedText18 = df.ReservedText18();
    c.reservedText19 = df.ReservedText19();
    c.planData = df.PlanData();
    DocumentProperties &p = c.properties;
    // A missing field stores an empty property.
    p.author = f.authortxt ? f.authortxt->text() : QString();
    p.company = f.Companytxt ? f.Companytxt->text() : QString();
    p.version = f.versiontxt ? f.versiontxt->text() : QString();
    p.docTitle = f.titletxt ? f.titletxt->text() : QString();
    p.summary = f.summarytxt ? f.summarytxt->text() : QString();
    p.keyword = f.keywordstxt ? f.keywordstxt->text() : QString();
    p.curView = f.PageOnView();
    p.isRtl = df.IsRtl();
    p.created = m_created;
    return c;
}

SaveThroughRecoveryRequest DocumentLifecycle::saveRequest(const QString &recovery, const QString &document,
                                                          const QString &savedFile)
{
    TQWDocFrm &f = Frame();
    // Off the Layout page the stored layout gets the compose content, so
    // that its pictures are the ones stored. The layout editor itself is
    // rebuilt from the compose content whenever the Layout page is entered:
    // rebuilding a long document in a hidden editor on every save would
    // block the window for nothing.
    const engine::Element *layoutBody =
        f.PageOnView() != TQWDocFrm::PageLayout && docOf(f.lay_le) ? f.ComposeRoot() : nullptr;
    EditorDocuments docs;
    docs.compose = docOf(f.com_le);
    // With a layout body the layout stream is rebuilt from the compose content, so its own
    // document is left out of the picture search.
    docs.layout = layoutBody ? nullptr : docOf(f.lay_le);
    docs.margins = {docOf(f.topmarginle), docOf(f.bottommarginle), docOf(f.leftmarginle), docOf(f.rightmarginle)};

    SaveThroughRecoveryRequest r;
    r.recoveryPath = recovery;
    r.documentPath = document;
    // Set whenever the document has a password.
    r.privateRecovery = !f.File().DocumentPassword().isEmpty();
    r.document.pictureSource = m_sourceFile;
    // Attached files live in the file the user saved last (the binder
    // works on it between saves).
    const QString binder = !savedFile.isEmpty() && QFileInfo::exists(savedFile) ? savedFile : m_sourceFile;
    // Example: a new document from the built-in blank has no saved file and an empty source file,
    // so the recovery file being written serves as the binder source.
    r.document.binderSource = QFileInfo::exists(binder) ? binder : recovery;
    r.document.pictures = CollectPictureRefs(docs);
    // Called at once inside the save, while layoutBody lives.
    r.document.content = [this, layoutBody] { return collectContent(layoutBody); };
    // A QPointer, so the thumbnail is empty instead of reading a destroyed view.
    QPointer<engine::HtmlView> layout = f.lay_le;
    std::shared_ptr<DocNamespaceProvider> provider = m_provider;
    // Until the layout editor has been shown it has no real size: the
    // page's own content area stands in for it.
    const QSize pageSize(f.LayoutState().PageTemplate().ContentWidthPx, f.LayoutState().PageTemplate().ContentHeightPx);
    // An open margin editor holds the page content and rules meanwhile.
    const PageShown shown = !layoutBody && m_pageAsShown ? m_pageAsShown() : PageShown{};
    r.document.thumbnail = [layout, provider, pageSize, layoutBody, shown]() -> QByteArray {
        if (!layout)
            return QByteArray();
        QSize size = shown.content ? shown.size : layout->size();
        // Example: content width 600 and a hidden view, or one 200 pixels wide (below 300), gives
        // the page size; a zero page size keeps the view's size.
        if (!shown.content && (!layout->isVisible() || size.width() < pageSize.width() / 2) && pageSize.width() > 0
            && pageSize.height() > 0)
            size = pageSize;
        // The content drawn is the compose root off the Layout page, else what an open margin
        // editor shows, which may be null.
        return FirstPageThumbnail(layout->document(), size, provider.get(), layoutBody ? layoutBody : shown.content,
                                  shown.head);
    };
    return r;
}

QString DocumentLifecycle::proposedFileName() const
{
    TQWDocFrm &f = Frame();
    QString text;
    if (const engine::Element *body = f.ComposeBody())
        text = body->innerText();
    else if (const engine::Element *root = f.ComposeRoot())
        text = root->innerText();
    // Example: body text "  My long report title here" trims to "My long report title here", is
    // cut to "My long report " and trimmed again to "My long report" before TitleToFileName; with
    // no compose document the text is empty.
    return TitleToFileName(text.trimmed().left(15).trimmed());
}

QString DocumentLifecycle::askSaveFile(const QString &caption, const QString &proposedName)
{
    QString folder = HostSettings().DefaultSaveFolder;
    // A missing or invalid default folder falls back to the documents folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = DocumentsFolder;
    // The trailing slash lets the name be appended directly.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const QString proposed = folder + proposedName;
    // The hook replaces the dialog entirely; it returns the chosen path, or empty to cancel.
    if (m_saveDialog)
        return m_saveDialog(caption, proposed);
    QFileDialog dialog(&Frame(), caption, proposed, DocumentFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("QWDoc"));
    // The filterSelected signal used below comes from Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // A bare name gets the extension of the type chosen.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        dialog.setDefaultSuffix(filter.contains(QLatin1String("QWPlate")) ? QStringLiteral("QWPlate")
                                                                           : QStringLiteral("QWDoc"));
    });
    // An empty result means cancel to every caller.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// An empty chosen path means the current document path, or a dialog when there is none.
SaveOutcome DocumentLifecycle::Save() { return saveTo(QString()); }

SaveOutcome DocumentLifecycle::SaveAs()
{
    if (m_busy)
        return SaveOutcome::Failed;
    // No autosave while the dialog is open: it belongs to this save.
    BusyFlag busy(m_busy);
    const QString &path = Frame().File().DocumentPath();
    const QString chosen = askSaveFile(tr("Save As"), path.isEmpty() ? proposedFileName() : QFileInfo(path).fileName());
    busy.release();
    if (chosen.isEmpty())
        return SaveOutcome::Cancelled;
    return saveTo(chosen);
}

SaveOutcome DocumentLifecycle::saveTo(const QString &chosenPath)
{
    TQWDocFrm &f = Frame();
    // Checked first: a save asked for during a load, autosave or another save fails at once.
    if (m_busy)
        return SaveOutcome::Failed;
    // Only warns; the save goes on however full memory is.
    CheckMemoryLoad();
    DocumentFile &df = f.File();
    QString target = chosenPath.isEmpty() ? df.DocumentPath() : chosenPath;
    BusyFlag busy(m_busy);
    if (target.isEmpty()) {
        target = askSaveFile(tr("Save"), proposedFileName());
        if (target.isEmpty())
            return SaveOutcome::Cancelled;
    } else if (chosenPath.isEmpty() && target == m_diskPath && m_diskStamp.exists) {
        // Another program may have put a different file in its place, or
        // written it, since this frame read or wrote it.
        const FileStamp now = FileStamp::of(target);
        if (now.exists && now != m_diskStamp) {
            const ChangedOnDisk answer = askChangedOnDisk(target);
            if (answer == ChangedOnDisk::Cancel) {
                // Released before returning or calling SaveAs, which would otherwise refuse.
                busy.release();
                f.ShowDocMessage(tr("Not saved: %1 was changed by another program").arg(target));
                return SaveOutcome::Cancelled;
            }
            if (answer == ChangedOnDisk::SaveAs) {
                busy.release();
                return SaveAs();
            }
        }
    }
    // What the parts show goes into the documents first (the layout's
    // edits into the compose document).
    f.PrepareOutput(FramePart::Output::Save);
    const QString oldDocument = df.DocumentPath();
    // Set before writing and put back by the failure branch.
    df.SetDocumentPath(target);
    UpdateTitleFromHeading();
    f.ShowDocMessage(tr("Saving..."));
    if (f.savelocedt) {
        f.savelocedt->setText(target);
        f.savelocedt->repaint();
    }

    // A document saved under a new name gets a recovery file of its own.
    const QString oldRecovery = df.RecoveryPath();
    // The first save of a new document (empty old path) is no new name, so it keeps a recovery
    // file it already owns from autosave.
    const bool newName = oldDocument != target && !oldDocument.isEmpty();
    QString recovery = df.RecoveryPath();
    // A fresh file is picked when there is none, when another frame owns it, or under a new name.
    if (recovery.isEmpty() || !m_ownsRecovery || newName)
        recovery = recoveryFileFor(target);
    // Listed before anything is written: what a crash in the middle of the
    // save leaves is found from the list at the next start.
    const QString folder = recoveryFolder();
    const bool recoveryUsable = RecoveryFolderProblem(folder).isEmpty();
    // Whether the entry was already there decides below whether a failed save removes it.
    const bool wasListed = RecoveryList::load(RecoveryListPath(folder)).entries().contains(RecoveryEntry{target, recovery});
    if (recoveryUsable && !wasListed)
        AddToRecoveryList(folder, target, recovery);
    const QString oldCreated = m_created;
    // Restored to its old value if the save fails.
    if (m_created.isEmpty())
        m_created = DocTimeStamp(QDateTime::currentDateTime());

    SaveReport report;
    {
        RecordingPause pause(f);
        // The binder source is the old document, or the target itself when there was none.
        report = SaveThroughRecovery(saveRequest(recovery, target, oldDocument.isEmpty() ? target : oldDocument));
    }
    for (const QString &problem : report.problems)
        f.ShowDocMessage(problem);
    if (!report.recoveryUnavailable.isEmpty())
        sayRecoveryOff(report.recoveryUnavailable);
    if (report.outcome != SaveOutcome::Saved) {
        m_created = oldCreated;
        df.SetDocumentPath(oldDocument);
        if (f.savelocedt)
            f.savelocedt->setText(oldDocument);
        // The entry this save added goes, unless the save kept the same document and wrote its
        // recovery file, which then holds the unsaved work for that document.
        if (recoveryUsable && !wasListed && (target != oldDocument || !report.recoveryWritten))
            mirevo::RemoveFromRecoveryList(folder, target, recovery);
        if (report.recoveryWritten) {
            // The editors now name the pictures of the new recovery file, so
            // it is what they read from; it holds the unsaved work.
            adoptRecovery(recovery, oldRecovery, oldDocument, oldDocument);
        } else if (recovery != oldRecovery) {
            if (QFileInfo::exists(recovery))
                QFile::remove(recovery);
            RecoveryFileClaims::release(recovery);
        }
        f.ShowDocMessage(report.message);
        busy.release();
        // The work is still only in this window (and the recovery file):
        // the user may put it elsewhere.
        if (askSaveFailed(report.failedPath, report.reason))
            return SaveAs();
        return SaveOutcome::Failed;
    }

    // When recovery was unavailable a newly claimed file is released and the old one, if any,
    // stays.
    if (report.recoveryUnavailable.isEmpty()) {
        adoptRecovery(recovery, oldRecovery, oldDocument, target);
    } else if (recovery != oldRecovery) {
        RecoveryFileClaims::release(recovery);
    }
    // The recovery file could not be brought up to date: the editors read
    // the document they were saved into.
    if (report.currentFile != recovery)
        setSourceFile(report.currentFile);
    // The next save compares the file on disk against this stamp.
    rememberDiskState(target);

    f.Changes().Saved();
    m_recoveredOpen = false;
    ShowFileSize();
    if (f.SpeedButton1)
        f.SpeedButton1->setEnabled(true);
    const QString fileName = QFileInfo(target).fileName();
    // A template is kept out of the recent files and emits no documentSaved, but still gets saved
    // and the title updates.
    if (!isTemplate(target)) {
        try {
            RecentFilesStore(SettingsFile).AddRecentFile(f.titletxt ? f.titletxt->text() : QString(), fileName, target);
        } catch (const std::exception &) {
            // The recent list is a convenience; the document is saved.
        }
        emit documentSaved();
    }
    f.setWindowTitle(fileName);
    // The tab that holds the frame shows the new name too.
    for (QWidget *w = f.parentWidget(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            if (const int index = tabs->indexOf(&f); index >= 0)
                tabs->setTabText(index, fileName);
            break;
        }
    }
    f.ShowDocMessage(tr("Saved"));
    busy.release();
    // Emitted after the flag is released, so slots may save or autosave again.
    emit saved(target);
    return SaveOutcome::Saved;
}

void DocumentLifecycle::rememberDiskState(const QString &path)
{
    m_diskPath = path;
    // Taken after the write, so this program's own save never looks like another program's change.
    m_diskStamp = FileStamp::of(path);
}

// Call it after something other than saveTo writes the document file, so the next save does not
// report that write as a change made elsewhere.
void DocumentLifecycle::DocumentFileRewritten()
{
    if (!m_diskPath.isEmpty())
        m_diskStamp = FileStamp::of(m_diskPath);
    ShowFileSize();
}

void DocumentLifecycle::sayRecoveryOff(const QString &why)
{
    // exchange makes the message appear once per lifecycle, however many saves hit the problem.
    if (std::exchange(m_recoveryOffSaid, true))
        return;
    Frame().ShowDocMessage(tr("Crash recovery is off for this document: %1. The document itself is saved as usual.")
                               .arg(why));
}

bool DocumentLifecycle::askSaveFailed(const QString &path, const QString &reason)
{
    // The hook replaces the box; true means save under another name.
    if (m_saveFailedQuestion)
        return m_saveFailedQuestion(path, reason);
    QMessageBox box(QMessageBox::Warning, tr("Save Failed"), tr("%1 could not be saved.").arg(path),
                    QMessageBox::NoButton, &Frame());
    box.setInformativeText(tr("%1\n\nYour changes are still here. Save them under another name or in another "
                              "folder?")
                               .arg(reason));
    QPushButton *saveAs = box.addButton(tr("&Save As..."), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(saveAs);
    box.exec();
    // Only the Save As button gives true; Cancel or closing the box gives false.
    return box.clickedButton() == saveAs;
}

DocumentLifecycle::ChangedOnDisk DocumentLifecycle::askChangedOnDisk(const QString &path)
{
    // The hook replaces the box and must answer with one of the three choices.
    if (m_changedOnDiskQuestion)
        return m_changedOnDiskQuestion(path);
    QMessageBox box(QMessageBox::Warning, tr("File Changed"),
                    tr("%1 was changed by another program since it was opened or saved here.").arg(path),
                    QMessageBox::NoButton, &Frame());
    box.setInformativeText(tr("Saving now writes over that version. Overwrite it, save this document under "
                              "another name, or cancel?"));
    QPushButton *overwrite = box.addButton(tr("&Overwrite"), QMessageBox::DestructiveRole);
    QPushButton *saveAs = box.addButton(tr("&Save As..."), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // Cancel is the default, so Enter does not write over the other program's version.
    box.setDefaultButton(cancel);
    box.exec();
    if (box.clickedButton() == overwrite)
        return ChangedOnDisk::Overwrite;
    if (box.clickedButton() == saveAs)
        return ChangedOnDisk::SaveAs;
    // Any answer other than the two buttons above counts as Cancel.
    return ChangedOnDisk::Cancel;
}

void DocumentLifecycle::adoptRecovery(const QString &recovery, const QString &oldRecovery, const QString &oldDocument,
                                      const QString &listedDocument)
{
    TQWDocFrm &f = Frame();
    if (recovery != oldRecovery) {
        // The new recovery file replaces the old one (a recovered file, or
        // the copy of the document's former name).
        if (!oldRecovery.isEmpty() && m_ownsRecovery) {
            QFile::remove(oldRecovery);
            mirevo::RemoveFromRecoveryList(recoveryFolder(), oldDocument, oldRecovery);
            RecoveryFileClaims::release(oldRecovery);
        }
        f.File().SetRecoveryPath(recovery);
        m_ownsRecovery = true;
    }
    QString why;
    // An empty listed document (a document never saved) is not listed; a failure to write the list
    // is shown but does not stop the adoption.
    if (!listedDocument.isEmpty() && !AddToRecoveryList(recoveryFolder(), listedDocument, recovery, &why))
        f.ShowDocMessage(tr("The recovery list could not be written: %1").arg(why));
    // A document has one recovery copy: older ones left behind go.
    RemoveOlderRecoveryCopies(listedDocument, recovery, recoveryFolder());
    // The editors now name pictures inside the recovery file, so they read from it.
    setSourceFile(recovery);
}

QString DocumentLifecycle::recoveryFileFor(const QString &documentPath)
{
    // A copy of this document left by an earlier session that holds nothing
    // newer than the document is taken over rather than left to pile up.
    const QString stale = ClaimStaleRecoveryCopy(documentPath, recoveryFolder());
    // Without a stale copy to take over, a fresh name is made in the recovery folder.
    return stale.isEmpty() ? RecoveryFileName(documentPath, recoveryFolder()) : stale;
}

bool DocumentLifecycle::Autosave(bool force)
{
    TQWDocFrm &f = Frame();
    // Nothing is written during a load, a save, a close, or before the first load has finished.
    if (m_busy || f.File().Closing() || !m_loaded)
        return false;
    // Unless forced, AutosaveDue decides from the changes since the last autosave, the open time
    // and the idle time.
    if (!force && !AutosaveDue(AutosaveState{f.Changes().ChangedSinceAutosave(), f.File().OpenTime(), IdleTenths(), false},
                               QDateTime::currentDateTime()))
        return false;
    BusyFlag busy(m_busy);
    f.PrepareOutput(FramePart::Output::Autosave);
    QString recovery = f.File().RecoveryPath();
    // Fresh when there is no recovery file or this frame does not own it; a fresh file is claimed
    // here and released on failure.
    const bool fresh = recovery.isEmpty() || !m_ownsRecovery;
    if (fresh)
        recovery = recoveryFileFor(f.File().DocumentPath());
    SaveReport report;
    {
        RecordingPause pause(f);
        // An empty document path writes only the recovery file, never the document.
        report = SaveThroughRecovery(saveRequest(recovery, QString(), f.File().DocumentPath()));
    }
    // Reset after every attempt, successful or not, so the next due check starts from now.
    f.File().SetOpenTime(QDateTime::currentDateTime());
    busy.release();
    if (report.outcome != SaveOutcome::Saved) {
        if (fresh)
            RecoveryFileClaims::release(recovery);
        if (!report.recoveryUnavailable.isEmpty())
            sayRecoveryOff(report.recoveryUnavailable);
        else
            f.ShowDocMessage(report.message);
        return false;
    }
    if (fresh) {
        f.File().SetRecoveryPath(recovery);
        m_ownsRecovery = true;
        // An untitled document's recovery file is not listed.
        if (!f.File().DocumentPath().isEmpty())
            AddToRecoveryList(recoveryFolder(), f.File().DocumentPath(), recovery);
    }
    RemoveOlderRecoveryCopies(f.File().DocumentPath(), recovery, recoveryFolder());
    // As after a save, the editors read the recovery file just written.
    setSourceFile(recovery);
    f.Changes().Autosaved();
    f.ShowDocMessage(tr("Auto saved at %1").arg(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat)));
    return true;
}

void DocumentLifecycle::autosaveTick()
{
    // While the host closes the tab (and asks about saving) nothing is
    // written; a cancelled close lets the clock run on.
    if (!Frame().File().Closing())
        Autosave(false);
}

// ---- copies ----

void DocumentLifecycle::MakeCopy()
{
    TQWDocFrm &f = Frame();
    // A copy is made from the file on disk, so there must be one.
    if (f.File().DocumentPath().isEmpty()) {
        f.ShowDocMessage(tr("Please save first"));
        return;
    }
    const QString target = askSaveFile(tr("Make Copy"), QFileInfo(f.File().DocumentPath()).fileName());
    if (target.isEmpty())
        return;
    // Compared as files, not as strings, so another spelling of the same path is caught.
    if (IsSameFile(f.File().DocumentPath(), target)) {
        f.ShowDocMessage(tr("A copy can't be made over the document itself"));
        return;
    }
    f.ShowDocMessage(tr("Copying..."));
    UpdateTitleFromHeading();
    try {
        // Copies the saved file only; the window's unsaved state is not in the copy, hence the
        // warning below.
        CopyDocumentFile(f.File().DocumentPath(), target);
    } catch (const DocFileError &e) {
        // The error's detail is preferred and its message used when the detail is empty.
        f.ShowDocMessage(tr("Could not copy to %1: %2").arg(target, e.detail().isEmpty() ? e.message() : e.detail()));
        return;
    }
    if (f.Modified())
        f.ShowDocMessage(tr("Unsaved changes not copied"));
    f.ShowDocMessage(tr("Copied."));
}

void DocumentLifecycle::Publish()
{
    TQWDocFrm &f = Frame();
    if (f.File().DocumentPath().isEmpty()) {
        f.ShowDocMessage(tr("Please save first"));
        return;
    }
    // Example: "Report.v2.QWDoc" proposes "Report.v2 (published).QWDoc", since completeBaseName
    // drops only the last suffix.
    const QString target = askSaveFile(tr("Publish"), QFileInfo(f.File().DocumentPath()).completeBaseName()
                                                          + QStringLiteral(" (published).QWDoc"));
    if (target.isEmpty())
        return;
    if (IsSameFile(f.File().DocumentPath(), target)) {
        f.ShowDocMessage(tr("A document can't be published over its own file"));
        return;
    }
    f.ShowDocMessage(tr("Publishing..."));
    UpdateTitleFromHeading();
    PublishOptions options;
    // A missing checkbox counts as unchecked, so nothing is removed.
    options.removeResearch = delresearchchk && delresearchchk->isChecked();
    options.removePlanning = delplanningchk && delplanningchk->isChecked();
    // Works from the saved file on disk, like MakeCopy.
    const PublishResult r = PublishDocumentCopy(f.File().DocumentPath(), target, options);
    if (!r.ok) {
        f.ShowDocMessage(tr("An error occured"));
        f.ShowDocMessage(r.message);
        return;
    }
    if (f.Modified())
        f.ShowDocMessage(tr("Unsaved changes not published"));
    f.ShowDocMessage(tr("Done"));
}

// ---- password, file page ----

void DocumentLifecycle::SetPassword()
{
    TQWDocFrm &f = Frame();
    // Surrounding spaces are trimmed, so a password of only spaces counts as none.
    const QString typed = passwordedt ? passwordedt->text().trimmed() : QString();
    // The field starts empty (the stored password is never shown): Set
    // without a password typed is no request to remove it; Clear is.
    if (typed.isEmpty()) {
        f.ShowDocMessage(tr("Type the password first"));
        return;
    }
    f.File().SetDocumentPassword(typed);
    f.ShowDocMessage(tr("Save the document to protect it with the password"));
    // The password takes effect in the file only at the next save.
    f.Changes().Report(ModifiedState::Change::Password);
}

void DocumentLifecycle::ClearPassword()
{
    TQWDocFrm &f = Frame();
    f.File().SetDocumentPassword(QString());
    if (passwordedt) {
        passwordedt->clear();
        passwordedt->setPlaceholderText(QString());
    }
    f.ShowDocMessage(tr("Save the document to clear the protection"));
    f.Changes().Report(ModifiedState::Change::Password);
}

void DocumentLifecycle::SetMarginNotes(const QString &top, const QString &bottom, const QString &left,
                                       const QString &right)
{
    DocumentFile &df = Frame().File();
    // When all four notes are unchanged nothing is reported, so setting the same notes again does
    // not mark the document modified.
    if (df.TopMarginNote() == top && df.BottomMarginNote() == bottom && df.LeftMarginNote() == left
        && df.RightMarginNote() == right)
        return;
    df.SetTopMarginNote(top);
    df.SetBottomMarginNote(bottom);
    df.SetLeftMarginNote(left);
    df.SetRightMarginNote(right);
    Frame().Changes().Report(ModifiedState::Change::Layout);
}

// Stored without reporting a change.
void DocumentLifecycle::SetBookmarks(const QList<Bookmark> &bookmarks)
{
    Frame().File().SetBookmarks(bookmarks);
}

void DocumentLifecycle::SetPlanData(const QString &mapXml)
{
    DocumentFile &df = Frame().File();
    // An unchanged map reports no change.
    if (df.PlanData() == mapXml)
        return;
    df.SetPlanData(mapXml);
    Frame().Changes().Report(ModifiedState::Change::PlanData);
}

// Unlike SetMarginNotes this reports no change, for notes that are already part of the saved
// state.
void DocumentLifecycle::StoreMarginNotes(const QString &top, const QString &bottom, const QString &left,
                                         const QString &right)
{
    DocumentFile &df = Frame().File();
    df.SetTopMarginNote(top);
    df.SetBottomMarginNote(bottom);
    df.SetLeftMarginNote(left);
    df.SetRightMarginNote(right);
}

// Stored without reporting a change.
void DocumentLifecycle::SetResearchBrowsers(const std::array<BrowserRec, 11> &browsers)
{
    Frame().File().SetResearchBrowsers(browsers);
}

void DocumentLifecycle::SetPageTemplate(const LayoutPage &page)
{
    // An unchanged page setup reports no change.
    if (page == Frame().LayoutState().PageTemplate())
        return;
    Frame().LayoutState().SetPageTemplate(page);
    Frame().Changes().Report(ModifiedState::Change::PageSetup);
}

void DocumentLifecycle::SetDocumentLanguage(const DocumentLanguage &language)
{
    Frame().File().SetLanguage(language);
}

SaveOutcome DocumentLifecycle::SaveOver(const QString &path)
{
    DocumentFile &df = Frame().File();
    // The optional hook names files open in another tab; saving over one of them is refused.
    if (m_openElsewhere && m_openElsewhere(path)) {
        Frame().ShowDocMessage(tr("%1 is open in another tab").arg(path));
        return SaveOutcome::Failed;
    }
    const QString before = df.DocumentPath();
    df.SetDocumentPath(path);
    // Save treats the given path as the document's own; its changed-on-disk check applies only if
    // it is the file last read or written here.
    const SaveOutcome outcome = Save();
    // The old path comes back only if the save failed and the path is still the one set here; a
    // path chosen through Save As along the way stays.
    if (outcome != SaveOutcome::Saved && df.DocumentPath() == path)
        df.SetDocumentPath(before);
    return outcome;
}

void DocumentLifecycle::DiscardChanges() { Frame().Changes().Discarded(); }

void DocumentLifecycle::FindInFileManager()
{
    TQWDocFrm &f = Frame();
    // The file must exist on disk as well as have a path.
    if (f.File().DocumentPath().isEmpty() || !QFileInfo::exists(f.File().DocumentPath())) {
        f.ShowDocMessage(tr("Save first"));
        return;
    }
    if (!ShowInFileManager(f.File().DocumentPath()))
        f.ShowDocMessage(tr("No file manager could show %1").arg(f.File().DocumentPath()));
}

void DocumentLifecycle::ShowFileSize()
{
    TQWDocFrm &f = Frame();
    if (f.File().DocumentPath().isEmpty())
        return;
    const QFileInfo fi(f.File().DocumentPath());
    // A missing path, a folder, or a file that is gone leaves the shown values as they were.
    if (!fi.isFile())
        return;
    // Every save makes a new file: the document keeps its own creation time.
    QDateTime created = fromStamp(m_created);
    if (!created.isValid())
        created = earliestFileTime(fi);
    if (f.createddatetxt)
        f.createddatetxt->setText(localDateTimeText(created.toLocalTime()));
    if (f.saveddatetxt)
        f.saveddatetxt->setText(localDateTimeText(fi.lastModified().toLocalTime()));
    if (f.sizetxt)
        f.sizetxt->setText(FileSizeText(fi.size()));
}

void DocumentLifecycle::UpdateTitleFromHeading()
{
    TQWDocFrm &f = Frame();
    // Runs only when the title field is empty, so a title the user typed is never replaced.
    if (!f.titletxt || !f.titletxt->text().isEmpty() || !f.ComposeDocument())
        return;
    const engine::ElementList h1 = f.ComposeDocument()->getElementsByTagName(u"h1");
    // The first h1's text wins; without one, the first 20 characters of the whole compose text are
    // used.
    if (!h1.empty())
        f.titletxt->setText(h1.front()->innerText().trimmed());
    else if (const engine::Element *root = f.ComposeRoot())
        f.titletxt->setText(root->innerText().trimmed().left(20));
}

void DocumentLifecycle::CheckMemoryLoad()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // Where the file does not exist (systems without /proc) nothing is checked.
    if (!meminfo.open(QIODevice::ReadOnly))
        return;
    qint64 total = 0, available = 0;
    // Lines read "Name: value kB"; after simplifying, the first word is the name and the second
    // the value.
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "MemTotal:")
            total = parts[1].toLongLong();
        else if (parts[0] == "MemAvailable:")
            available = parts[1].toLongLong();
    }
    // Example: total 1000 and available 150 give 850 * 100 / 1000 = 85, above 80, so the warnings
    // show; missing or zero values show nothing.
    if (total > 0 && available > 0 && (total - available) * 100 / total > 80) {
        TQWDocFrm &f = Frame();
        f.ShowDocMessage(tr("Your system is low on memory"));
        f.ShowDocMessage(tr("Some functions may not work"));
        f.ShowDocMessage(tr("Close unused programs"));
        f.ShowDocMessage(tr(" to free memory"));
    }
}

// ---- recovery file ----

void DocumentLifecycle::dropRecoveryClaim()
{
    // Released only when this frame owns the claim; the flag is cleared either way.
    if (m_ownsRecovery)
        RecoveryFileClaims::release(Frame().File().RecoveryPath());
    m_ownsRecovery = false;
}

// Autosave and the autosave clock both check this flag.
void DocumentLifecycle::PrepareClose() { Frame().File().SetClosing(true); }

void DocumentLifecycle::RemoveFromRecoveryList()
{
    TQWDocFrm &f = Frame();
    if (f.File().RecoveryPath().isEmpty())
        return;
    // The file and its list entries are removed only when this frame owns them; otherwise only
    // this frame's hold on the path is cleared.
    if (m_ownsRecovery) {
        if (!f.File().DocumentPath().isEmpty())
            mirevo::RemoveFromRecoveryList(recoveryFolder(), f.File().DocumentPath(), f.File().RecoveryPath());
        // A recovered file opened from the list of unsaved files has its
        // document's line too.
        const RecoveryList list = RecoveryList::load(RecoveryListPath(recoveryFolder()));
        const int line = list.findByRecovery(f.File().RecoveryPath());
        // The entry found by recovery file covers a recovered file whose document path here is
        // empty.
        if (line >= 0)
            mirevo::RemoveFromRecoveryList(recoveryFolder(), list.entries().at(line).documentPath, f.File().RecoveryPath());
        QFile::remove(f.File().RecoveryPath());
    }
    dropRecoveryClaim();
    f.File().SetRecoveryPath(QString());
    m_recoveredOpen = false;
}

void DocumentLifecycle::PageEntered(int page, int)
{
    // Only the File page, and only once a document has loaded.
    if (page != TQWDocFrm::PageFile || !m_loaded)
        return;
    UpdateTitleFromHeading();
    ShowFileSize();
}

void DocumentLifecycle::BeforeDestruction()
{
    // Unhooked only while the watch still watches the current compose document; an older document
    // it may point to is gone and is not touched.
    if (Frame().com_le && m_changeWatch->document() == Frame().com_le->document())
        m_changeWatch->detach();
    m_autosaveTimer->stop();
    if (Frame().docldr)
        Frame().docldr->stop();
    dropRecoveryClaim();
}

// Null when the frame has no lifecycle part.
DocumentLifecycle *Lifecycle(TQWDocFrm &frame) { return frame.Part<DocumentLifecycle>(); }

bool OpenDocument(TQWDocFrm &frame, const QString &path, char kind, bool recovered)
{
    DocumentLifecycle *life = Lifecycle(frame);
    // False when the frame has no lifecycle.
    return life && life->OpenDocument(path, kind, recovered);
}

SaveOutcome SaveDocument(TQWDocFrm &frame)
{
    DocumentLifecycle *life = Lifecycle(frame);
    // A frame without a lifecycle reports a failed save.
    return life ? life->Save() : SaveOutcome::Failed;
}

void RemoveFromRecoveryList(TQWDocFrm &frame)
{
    // Does nothing for a frame without a lifecycle.
    if (DocumentLifecycle *life = Lifecycle(frame))
        life->RemoveFromRecoveryList();
}

} // namespace mirevo
