#pragma once
// The class names of StyleRules: "QW_" and 11 characters drawn uniformly
// from A-Z and 0-9. Names are unique within a document from one opening
// to the next: the set is seeded with every "QW_" class the document's
// sheets name when the document is loaded, and every name handed out is
// added to it.

#include <QSet>
#include <QString>

#include <random>

namespace mirevo {

namespace engine {
class StyleSheet;
}

class StyleClassNames {
public:
    // Seeded from the system's random source.
    StyleClassNames();
    // A fixed seed gives a repeatable series (tests).
    explicit StyleClassNames(quint64 seed);

    // A new name, not seeded or handed out before (UsedClassNames).
    QString MakeUniqueClassName();

    // Every "QW_" class named in the selectors of `sheet`.
    void SeedFromSheet(const engine::StyleSheet *sheet);
    void Seed(const QString &className);
    bool IsUsed(const QString &className) const;
    qsizetype UsedCount() const { return m_used.size(); }
    // Forgets every name (another document is loaded).
    void Clear() { m_used.clear(); }

    static constexpr int NameLength = 14;

private:
    std::mt19937_64 m_random;
    // Upper case: class selectors match without regard to case in the
    // documents' (quirks) mode, so "QW_ab" and "QW_AB" are one class.
    QSet<QString> m_used;
};

} // namespace mirevo
