/*
 * Supplies the tests' shared data folder and randomly named scratch folders under the temp path.
 */
#include "TestSupport.h"

#include "services/ShareDir.h"

namespace mirevo::test {

QString shareDir() { return sharedDataFolder(); }

ScratchDir::ScratchDir() : m_dir(QDir::tempPath() + QStringLiteral("/mirevo-test-XXXXXX")) {}

} // namespace mirevo::test
