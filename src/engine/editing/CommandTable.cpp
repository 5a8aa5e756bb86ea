/*
 * Keeps a view's commands by lower-cased name, each name holding a stack of entries tagged with an
 * owner id, the last of which answers exec, isEnabled, state and value. Registrations groups draw
 * a fresh owner id from the table and take all their entries out at once on clear or destruction.
 */
#include "engine/editing/CommandTable.h"

namespace mirevo::engine {

CommandTable::CommandTable(QObject *parent) : QObject(parent) {}

void CommandTable::add(const QString &name, Command command, quint64 owner)
{
    if (name.isEmpty())
        return;
    // Appended, so a later registration under the same name covers earlier ones until its owner
    // leaves.
    m_commands[name.toLower()].push_back({owner, std::move(command)});
}

void CommandTable::removeOwner(quint64 owner)
{
    for (auto it = m_commands.begin(); it != m_commands.end();) {
        std::erase_if(it.value(), [owner](const Entry &e) { return e.owner == owner; });
        // A name with no entries left is dropped, so names() lists only commands that find can
        // reach.
        if (it.value().empty())
            it = m_commands.erase(it);
        else
            ++it;
    }
}

const CommandTable::Command *CommandTable::find(QStringView name) const
{
    const auto it = m_commands.constFind(name.toString().toLower());
    // The back entry is the latest registration still present.
    return it == m_commands.cend() || it->empty() ? nullptr : &it->back().command;
}

QStringList CommandTable::names() const
{
    return m_commands.keys();
}

bool CommandTable::exec(QStringView name, const QVariant &value) const
{
    // A copy: running the command may take it out of the table.
    const Command *c = find(name);
    const auto run = c ? c->exec : nullptr;
    return run && run(value);
}

bool CommandTable::isEnabled(QStringView name) const
{
    const Command *c = find(name);
    if (!c)
        return false;
    const auto enabled = c->enabled;
    // An empty enabled function means the command is always enabled.
    return !enabled || enabled();
}

bool CommandTable::state(QStringView name) const
{
    const Command *c = find(name);
    const auto on = c ? c->state : nullptr;
    return on && on();
}

QVariant CommandTable::value(QStringView name) const
{
    const Command *c = find(name);
    const auto read = c ? c->value : nullptr;
    return read ? read() : QVariant();
}

QString CommandTable::nameOf(int id)
{
    switch (id) {
    case CommandId::Copy: return QStringLiteral("Copy");
    case CommandId::Cut: return QStringLiteral("Cut");
    case CommandId::Delete: return QStringLiteral("Delete");
    case CommandId::Paste: return QStringLiteral("Paste");
    case CommandId::SelectAll: return QStringLiteral("SelectAll");
    case CommandId::AtomicSelection: return QStringLiteral("AtomicSelection");
    case CommandId::AutoUrlDetect: return QStringLiteral("AutoUrlDetect");
    default: return {};
    }
}

CommandTable::Registrations::Registrations(CommandTable *table)
    : m_table(table), m_owner(table ? table->m_nextOwner++ : 0)
{
}

CommandTable::Registrations::~Registrations()
{
    clear();
}

void CommandTable::Registrations::add(const QString &name, Command command)
{
    if (m_table)
        m_table->add(name, std::move(command), m_owner);
}

void CommandTable::Registrations::clear()
{
    // The QPointer turns null when the table goes first, so a group outliving it does nothing.
    if (m_table)
        m_table->removeOwner(m_owner);
}

} // namespace mirevo::engine
