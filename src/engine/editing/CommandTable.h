#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace mirevo::engine {

// The commands of one view by name (matched without regard to case): what
// running one does, whether it can run now, whether it is on, and its value
// (a font name, a size ...). The view's execCommand and queryCommandEnabled,
// queryCommandState and queryCommandValue go through it, and so do tool
// bars and palettes that show a command's state.
//
// The engine registers its own editing commands: Delete, SelectAll, Cut,
// Copy, Paste, Undo, Redo, InsertParagraph, AtomicSelection, AutoUrlDetect.
// A part of the host registers its commands through a Registrations group
// it keeps as a member; they leave the table when the group goes:
//
//   class FormatCommands : public FramePart {
//       engine::CommandTable::Registrations m_commands;
//   public:
//       explicit FormatCommands(TQWDocFrm &frame)
//           : FramePart(frame), m_commands(frame.com_le->commands())
//       {
//           m_commands.add(QStringLiteral("Bold"), {
//               .exec = [this](const QVariant &) { return toggleBold(); },
//               .enabled = [this] { return selectionIsEditable(); },
//               .state = [this] { return selectionIsBold(); },
//           });
//           m_commands.add(QStringLiteral("FontName"), {
//               .exec = [this](const QVariant &v) { return setFontName(v.toString()); },
//               .value = [this] { return QVariant(fontNameAtSelection()); },
//           });
//       }
//   };
//
// A command registered under a name already taken covers the earlier one
// until its group goes (a host that keeps its own undo history registers
// Undo and Redo over the engine's). exec is called whatever enabled says:
// a command that cannot run returns false.
//
// Numeric command ids survive only as the constants of CommandId, for the
// callers that are handed numbers (ExecEditCommand); nameOf turns one into
// its command's name.
class CommandTable : public QObject
{
public:
    struct Command
    {
        std::function<bool(const QVariant &value)> exec;
        std::function<bool()> enabled{};    // empty: always enabled
        std::function<bool()> state{};      // empty: never on
        std::function<QVariant()> value{};  // empty: no value
    };

    // Commands added through one group leave the table with it (or with
    // clear()). The table may go first: the group then does nothing.
    class Registrations
    {
    public:
        explicit Registrations(CommandTable *table);
        ~Registrations();
        Registrations(const Registrations &) = delete;
        Registrations &operator=(const Registrations &) = delete;
        void add(const QString &name, Command command);
        void clear();
        CommandTable *table() const { return m_table; }

    private:
        QPointer<CommandTable> m_table;
        quint64 m_owner;
    };

    explicit CommandTable(QObject *parent = nullptr);

    // Registers a command for as long as the table lives.
    void add(const QString &name, Command command) { add(name, std::move(command), 0); }
    bool contains(QStringView name) const { return find(name) != nullptr; }
    // The names registered, in no particular order.
    QStringList names() const;

    // False for an unknown command or one that did not run.
    bool exec(QStringView name, const QVariant &value = {}) const;
    bool isEnabled(QStringView name) const;
    bool state(QStringView name) const;
    QVariant value(QStringView name) const;

    // The name of a numeric command id; empty for an unknown one.
    static QString nameOf(int id);

private:
    struct Entry
    {
        quint64 owner;
        Command command;
    };
    void add(const QString &name, Command command, quint64 owner);
    void removeOwner(quint64 owner);
    const Command *find(QStringView name) const;

    QHash<QString, std::vector<Entry>> m_commands;  // by lower-case name; the last entry rules
    quint64 m_nextOwner = 1;
};

// Numeric ids of the commands that callers reach by number.
namespace CommandId {
constexpr int Copy = 15;
constexpr int Cut = 16;
constexpr int Delete = 17;
constexpr int Paste = 26;
constexpr int SelectAll = 31;
constexpr int AtomicSelection = 2399;
constexpr int AutoUrlDetect = 2400;
} // namespace CommandId

} // namespace mirevo::engine
