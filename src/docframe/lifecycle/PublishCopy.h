#pragma once
#include <QString>

namespace mirevo {

struct PublishOptions {
    bool removeResearch = false; // docstream 16, the research addresses
    bool removePlanning = false; // docstream 20, the plan
};

struct PublishResult {
    bool ok = false;
    QString message; // why it failed
};

// Makes a published copy of the saved document file at target: a copy
// without the streams the options remove, rebuilt (secure_delete, VACUUM)
// so that none of their bytes stay in free pages, and put in place crash
// safe. The document's own file is never changed, and target may not be it.
PublishResult PublishDocumentCopy(const QString &documentPath, const QString &target, const PublishOptions &options);

// True when both name the same file (exact path, or the same file through
// links); extensions are not folded in case.
bool IsSameFile(const QString &a, const QString &b);

} // namespace mirevo
