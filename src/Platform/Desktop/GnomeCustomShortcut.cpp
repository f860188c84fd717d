/*
 * Installs, reads and removes one custom keyboard shortcut in GNOME's settings by running a
 * command-line tool for each step. GNOME keeps a list of object paths, and each path carries its
 * own name, command and binding; install and remove change both, and leave the other paths in the
 * list alone. Values travel as GVariant text, so the variant helpers quote what is written, and
 * quoted and parseStringList take the quoting off what is read. A failed command comes back as
 * nullopt or false.
 */
#include "Platform/Desktop/GnomeCustomShortcut.h"

#include "Hotkeys/HotkeyLog.h"

#include <QProcess>

namespace {

const QString mediaKeys = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
const QString customKey = QStringLiteral("custom-keybindings");

QString relocatable()
{
    // The schema has no fixed path of its own, so the tool takes it as schema, colon, path.
    return QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:") +
           QString::fromLatin1(GnomeCustomShortcut::path);
}

// One quoted string of GVariant text at `at`; moves `at` past it.
std::optional<QString> quoted(const QString &text, qsizetype &at)
{
    // `at` must stand on the opening quote. Only the same character closes the string, so a double
    // quote inside single quotes is plain text.
    const QChar quote = text.at(at);
    QString value;
    for (++at; at < text.size(); ++at) {
        const QChar c = text.at(at);
        // The backslash is dropped and the next character kept, so an escaped quote does not end
        // the string: 'it\'s' reads as it's.
        if (c == QLatin1Char('\\') && at + 1 < text.size()) {
            value += text.at(++at);
            continue;
        }
        if (c == quote) {
            ++at;
            return value;
        }
        value += c;
    }
    return std::nullopt;
}

} // namespace

GnomeCustomShortcut::GnomeCustomShortcut(QString program)
    : m_program(std::move(program))
{}

std::optional<QString> GnomeCustomShortcut::run(const QStringList &arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(m_program, arguments);
    // Blocks the caller for up to five seconds. A program that could not be started fails here
    // too.
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        qCWarning(Log::hotkey()).noquote()
            << "gsettings" << arguments.value(0)
            << "failed:" << QString::fromUtf8(process.readAllStandardError()).trimmed();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool GnomeCustomShortcut::isAvailable() const
{
    // Whole lines are compared, so a longer key that merely contains this name does not count.
    const auto keys = run({QStringLiteral("list-keys"), mediaKeys});
    return keys && keys->split(QLatin1Char('\n')).contains(customKey);
}

std::optional<QStringList> GnomeCustomShortcut::paths() const
{
    const auto text = run({QStringLiteral("get"), mediaKeys, customKey});
    return text ? parseStringList(*text) : std::nullopt;
}

bool GnomeCustomShortcut::setPaths(const QStringList &paths) const
{
    return run({QStringLiteral("set"), mediaKeys, customKey, variantStringList(paths)}).has_value();
}

bool GnomeCustomShortcut::setKey(const QString &key, const QString &value) const
{
    return run({QStringLiteral("set"), relocatable(), key, variantString(value)}).has_value();
}

std::optional<GnomeCustomShortcut::Entry> GnomeCustomShortcut::current() const
{
    const auto list = paths();
    if (!list || !list->contains(QString::fromLatin1(path)))
        return std::nullopt;
    Entry entry;
    // One failed or unquoted value voids the whole entry, so callers do not see a half-filled one.
    for (auto [key, field] : {std::pair{QStringLiteral("name"), &entry.name},
                              std::pair{QStringLiteral("command"), &entry.command},
                              std::pair{QStringLiteral("binding"), &entry.binding}}) {
        const auto text = run({QStringLiteral("get"), relocatable(), key});
        qsizetype at = 0;
        const auto value = text && !text->isEmpty() ? quoted(*text, at) : std::nullopt;
        if (!value)
            return std::nullopt;
        *field = *value;
    }
    return entry;
}

bool GnomeCustomShortcut::install(const Entry &entry) const
{
    auto list = paths();
    // Without the current list nothing is written: a list started from empty would drop the user's
    // other shortcuts.
    if (!list)
        return false;
    // The entry first, then the list: the daemon reads it when listed.
    if (!setKey(QStringLiteral("name"), entry.name) ||
        !setKey(QStringLiteral("command"), entry.command) ||
        !setKey(QStringLiteral("binding"), entry.binding))
        return false;
    // An entry already listed is updated in place and its path is not added twice.
    if (!list->contains(QString::fromLatin1(path))) {
        list->append(QString::fromLatin1(path));
        if (!setPaths(*list))
            return false;
    }
    qCInfo(Log::hotkey()).noquote() << "GNOME custom shortcut" << entry.binding << "installed";
    return true;
}

bool GnomeCustomShortcut::remove() const
{
    auto list = paths();
    if (!list)
        return false;
    // removeAll gives the number removed; at zero the list is unchanged and need not be written.
    if (list->removeAll(QString::fromLatin1(path)) && !setPaths(*list))
        return false;
    // The reverse of install: the path leaves the list before its values are reset. The answer
    // does not depend on the reset.
    run({QStringLiteral("reset-recursively"), relocatable()});
    return true;
}

QString GnomeCustomShortcut::dictationCommand(const QString &program)
{
    QString quotedProgram = program;
    // A single-quoted shell word cannot contain its own quote, so each one closes the word, adds
    // an escaped quote and opens it again: /opt/it's/app becomes '/opt/it'\''s/app'.
    quotedProgram.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral("'%1' --dictation toggle").arg(quotedProgram);
}

QString GnomeCustomShortcut::variantString(const QString &text)
{
    QString escaped = text;
    // Backslashes come first, or those added for the quotes would be doubled: a'b must become
    // a\'b, not a\\'b.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString GnomeCustomShortcut::variantStringList(const QStringList &list)
{
    // An empty array shows no element type, so the text has to name it.
    if (list.isEmpty())
        return QStringLiteral("@as []");
    QStringList items;
    for (const QString &item : list)
        items.append(variantString(item));
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

std::optional<QStringList> GnomeCustomShortcut::parseStringList(const QString &text)
{
    QString rest = text.trimmed();
    // The type prefix is three characters long; "@as []" leaves "[]", which gives an empty list.
    if (rest.startsWith(QLatin1String("@as")))
        rest = rest.mid(3).trimmed();
    if (!rest.startsWith(QLatin1Char('[')) || !rest.endsWith(QLatin1Char(']')))
        return std::nullopt;
    QStringList items;
    // `at` starts after the opening bracket and `end` is the closing one. For ['a', 'b'] `end` is
    // 9: the first item moves `at` from 1 to 4, the comma and space to 6, the second item to 9,
    // and the loop ends.
    qsizetype at = 1;
    const qsizetype end = rest.size() - 1;
    while (at < end) {
        const QChar c = rest.at(at);
        if (c.isSpace() || c == QLatin1Char(',')) {
            ++at;
            continue;
        }
        if (c != QLatin1Char('\'') && c != QLatin1Char('"'))
            return std::nullopt;
        const auto item = quoted(rest, at);
        if (!item)
            return std::nullopt;
        items.append(*item);
    }
    return items;
}
