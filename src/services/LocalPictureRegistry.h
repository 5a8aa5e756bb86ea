#pragma once
#include <QString>

namespace mirevo {

// Local files that the program made or the user chose (paste, import, OCR
// temporary files, file dialogs). Saving embeds a local picture only when
// it is registered here or lies in the private temporary folder, so that a
// received document cannot pull other local files into itself.
void RegisterLocalPicture(const QString &path);
bool IsEmbeddableLocalPicture(const QString &path);

} // namespace mirevo
