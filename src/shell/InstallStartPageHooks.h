#pragma once
#include <QStringList>

namespace mirevo {

struct StartupHooks;

// The start page's side bar: Unsaved Files (when the recovered-documents
// folder holds documents), Recent Files, one item per template category and
// Browse Disks (Application Settings is added after them by its own hook).
void InstallStartPageHooks(StartupHooks &hooks);

// The template categories of a templates folder: sub-folders that are not
// hidden and whose names have 3 or more characters, in listing order.
QStringList TemplateCategories(const QString &templatesFolder);
// True when the recovered-documents folder holds a document or template.
bool HasUnsavedFiles(const QString &recoveredDocsFolder);

} // namespace mirevo
