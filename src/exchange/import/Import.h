#pragma once
// Import: a file of another format becomes a new, unsaved document in the
// frame the host has just made for it (the tab carries the file's name).
//
//   ImportFile(path)   "Working"; Word, OpenDocument, RTF, WordPerfect and
//                      LaTeX files go through the outside converter
//                      (abiword --to=html, run with an argument list and a
//                      time limit in a private work folder under
//                      UserConverterFolder, removed afterwards, also after
//                      a failure); HTML and text files are read directly.
//   ConvertAndLoad     the text decides the direction (its first strong
//                      character); the file's HTML is rewritten into the
//                      document's markup (ImportMarkup.h); the blank
//                      template of that direction is opened.
//   once loaded        the markup (or a text file's text) goes in at the
//                      caret as one undo step; "Done".
//
// Nothing blocks the window while the converter runs. A failure says
// "Could not import <file>: <reason>" through importFailed; the host then
// closes the tab (the frame holds no document it could keep).
//
// Installed from src/shell (InstallFrameParts).
#include "docframe/FramePart.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace mirevo {

class OutsideProgramRun;
namespace engine {
class Document;
}

class Importer : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit Importer(TQWDocFrm &frame);
    ~Importer() override;

    // The converter; empty when none was found.
    void SetConverterProgram(const QString &program) { m_converter = program; }
    QString ConverterProgram() const { return m_converter; }
    void SetConverterTimeLimit(int ms) { m_timeLimitMs = ms; }

    // Imports path into the frame, which holds no document yet. Returns at
    // once; importDone or importFailed follows.
    void ImportFile(const QString &path);
    bool IsImporting() const { return m_busy; }
    // The converter's work folder while it runs; empty otherwise.
    QString WorkFolder() const;

    // Extensions read without the converter (lower case, with the dot).
    static bool IsReadDirectly(const QString &ext);
    static bool IsTextExtension(const QString &ext);

signals:
    void importDone();
    // "Could not import <file>: <reason>".
    void importFailed(const QString &message);

private:
    void ConvertAndLoad(const QString &path);
    void converted();
    void sourceRead(const QByteArray &bytes, const QString &file);
    void openTemplate(bool rightToLeft);
    void insert();
    void fail(const QString &reason);
    void finishWork();

    QString m_converter;
    int m_timeLimitMs = 120 * 1000;
    bool m_busy = false;
    QString m_path;
    QString m_ext;
    std::unique_ptr<QTemporaryDir> m_work;
    QPointer<OutsideProgramRun> m_run;
    QString m_result; // the markup, or a text file's text
};

} // namespace mirevo
