#pragma once
#include <QString>
#include <QTemporaryDir>

namespace mirevo::test {

// The build tree's shared data folder (ends in '/').
QString shareDir();

// A throw-away folder removed when the object dies.
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace mirevo::test
