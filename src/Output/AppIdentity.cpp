/*
 * Turns *.desktop files and /proc data into application identities. forEachEntry() walks the
 * folders in order of precedence and feeds both the lookup table in DesktopEntries and the sorted
 * menu list of entries(). ofProcess() gathers evidence from a process's /proc folder, strongest
 * first: a Flatpak id, then the executable matched against the table, then the command name. The
 * table is a snapshot, so entries installed later appear only in a newly made one.
 */
#include "Output/AppIdentity.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>
#include <functional>

namespace AppIdentity {
namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// Exec's words, honouring double quotes; field codes (%U) stay as words.
QStringList execWords(const QString &exec)
{
    QStringList words;
    QString word;
    bool quoted = false;
    // `"/opt/My App/run" --new` gives two words, `/opt/My App/run` and `--new`. Quotes only switch
    // the mode and are dropped, so quoted and bare parts that touch form one word. Without a
    // closing quote, the rest becomes one word.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && quoted && i + 1 < exec.size()) {
            // Stepping over the escaped character here keeps `\"` from ending the quoted part.
            // Outside quotes a backslash is an ordinary character.
            word += exec.at(++i);
        } else if (c.isSpace() && !quoted) {
            // The exchange empties `word` for the next one; the test keeps a run of spaces from
            // adding empty words.
            if (!word.isEmpty())
                words << std::exchange(word, {});
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// The program Exec starts, past an "env VAR=value" prefix.
QString programOf(const QString &exec)
{
    const QStringList words = execWords(exec);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        // For `env LANG=pl app %U` the first two words are skipped and "app" is returned. A word
        // that starts with a slash counts as the program even when its path contains "=".
        if ((i == 0 && word == u"env") || (word.contains(u'=') && !word.startsWith(u'/')))
            continue;
        return word;
    }
    return {};
}

// Entries that start a script name the interpreter, which says nothing of
// which application a process of it is.
bool isInterpreter(const QString &program)
{
    static const QRegularExpression interpreters(
        QStringLiteral("^(env|sh|bash|dash|python[0-9.]*|perl|ruby|node|java|gjs|mono)$"));
    // Only the file name is matched, so "python3" and "/usr/bin/python3.11" both count.
    return interpreters.match(QFileInfo(program).fileName()).hasMatch();
}

// The values of one desktop file as read. The defaults also stand for a file that could not be
// opened: `application` stays false, so forEachEntry() passes it over.
struct ParsedEntry
{
    QString name;
    QString exec;
    QString startupWMClass;
    bool hidden = false;
    bool noDisplay = false;
    bool application = false;
    QString localizedName;
    QString regionalName;
};

// `languageCode` empty: the plain Name only.
ParsedEntry parseEntry(const QString &path, const QString &languageCode = {})
{
    // For "pl" these are "Name[pl]" and the start of keys such as "Name[pl_PL]". With an empty
    // code they mean nothing, hence the isEmpty() tests below.
    const QString exactKey = QStringLiteral("Name[%1]").arg(languageCode);
    const QString regionalPrefix = QStringLiteral("Name[%1_").arg(languageCode);
    ParsedEntry entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as "[Desktop Action new-window]", have a Name and Exec of their
            // own, which would overwrite the entry's.
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0 || line.startsWith(u'#'))
            continue;
        const QString key = line.left(equals).trimmed();
        // Only the first "=" splits the line, so `Exec=env A=b app` keeps "env A=b app" whole.
        // When a key is repeated its last value wins, except for the regional name, where the
        // first one found is kept.
        const QString value = line.mid(equals + 1).trimmed();
        if (key == u"Name")
            entry.name = value;
        else if (key == u"Exec")
            entry.exec = value;
        else if (key == u"StartupWMClass")
            entry.startupWMClass = value;
        else if (key == u"Hidden")
            entry.hidden = value == u"true";
        else if (key == u"NoDisplay")
            entry.noDisplay = value == u"true";
        else if (!languageCode.isEmpty() && key == exactKey)
            entry.localizedName = value;
        else if (!languageCode.isEmpty() && entry.regionalName.isEmpty() &&
                 key.startsWith(regionalPrefix))
            entry.regionalName = value;
        else if (key == u"Type")
            entry.application = value == u"Application";
    }
    return entry;
}

QString readLink(const QString &path)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    // readlink() writes no terminating zero, so the target is cut to the returned length. A
    // negative length means failure, for instance when the link may not be read.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(),
                                      static_cast<size_t>(buffer.size()));
    if (length <= 0)
        return {};
    QString target = QFile::decodeName(buffer.left(length));
    // A binary replaced on disk (an upgrade) keeps running under its old name.
    target.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
    return target;
}

QString readFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

QString flatpakIdFromInfo(const QString &processDir)
{
    // The "root" link leads to the file system as the process itself sees it, so this finds the
    // file inside the sandbox.
    QFile info(processDir + QStringLiteral("/root/.flatpak-info"));
    if (!info.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inApplication = false;
    while (!info.atEnd()) {
        const QString line = QString::fromUtf8(info.readLine()).trimmed();
        // "name=" counts only within the Application group, as other groups may use the same key.
        if (line.startsWith(u'['))
            inApplication = line == u"[Application]";
        else if (inApplication && line.startsWith(u"name="))
            return line.mid(5).trimmed();
    }
    return {};
}

// Flatpak runs each app in a scope "app-flatpak-<id>-<number>.scope".
QString flatpakIdFromCgroup(const QString &processDir)
{
    QFile cgroup(processDir + QStringLiteral("/cgroup"));
    if (!cgroup.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The greedy group runs up to the last hyphen before the number, so ids with hyphens stay
    // whole: "app-flatpak-org.mozilla.firefox-4211.scope" gives "org.mozilla.firefox".
    static const QRegularExpression scope(QStringLiteral("app-flatpak-(.+)-\\d+\\.scope"));
    const QRegularExpressionMatch match = scope.match(QString::fromUtf8(cgroup.readAll()));
    return match.hasMatch() ? match.captured(1) : QString();
}

// Every application entry of the search path that is not Hidden, by its
// desktop-file id; an entry earlier in the path hides a later one of the
// same id.
void forEachEntry(const QStringList &applicationFolders, const QString &languageCode,
                  const std::function<void(const QString &id, const ParsedEntry &)> &visit)
{
    // Shared by all folders, which is what lets an earlier folder override a later one.
    QSet<QString> seen;
    for (const QString &folder : applicationFolders) {
        const QDir root(folder);
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // A file in a subfolder has the folder in its id: "kde/viewer.desktop" becomes
            // "kde-viewer".
            QString id = root.relativeFilePath(path);
            id.chop(desktopSuffix.size());
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            // The id is recorded before the entry is judged. A Hidden entry in the user's folder
            // must still mask the system's entry of that id, which would otherwise come back.
            seen.insert(id);
            const ParsedEntry parsed = parseEntry(path, languageCode);
            if (parsed.hidden || !parsed.application)
                continue;
            visit(id, parsed);
        }
    }
}

Identity named(const QString &id, const DesktopEntries &entries)
{
    // Without a menu entry the id serves as the name too, so a Flatpak application is identified
    // either way.
    if (const auto entry = entries.byId(id))
        return *entry;
    return {id, id};
}

} // namespace

DesktopEntries DesktopEntries::installed()
{
    return fromFolders(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
}

DesktopEntries DesktopEntries::fromFolders(const QStringList &applicationFolders)
{
    DesktopEntries entries;
    // NoDisplay entries are kept here, unlike in entries(): a process may belong to an application
    // that the menus leave out. The values are in the order of Entry's fields; as all four are
    // strings, a swap would still compile.
    forEachEntry(applicationFolders, {}, [&entries](const QString &id, const ParsedEntry &parsed) {
        entries.m_entries.append({id, parsed.name.isEmpty() ? id : parsed.name,
                                  programOf(parsed.exec), parsed.startupWMClass});
    });
    return entries;
}

QList<Identity> entries(const QString &languageCode)
{
    return entries(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
                   languageCode);
}

QList<Identity> entries(const QStringList &applicationFolders, const QString &languageCode)
{
    QList<Identity> listed;
    forEachEntry(applicationFolders, languageCode,
                 [&listed](const QString &id, const ParsedEntry &parsed) {
                     if (parsed.noDisplay)
                         return;
                     QString name = !parsed.localizedName.isEmpty()  ? parsed.localizedName
                                    : !parsed.regionalName.isEmpty() ? parsed.regionalName
                                                                     : parsed.name;
                     listed.append({id, name.isEmpty() ? id : name});
                 });
    // Compares by the rules of the language; by code points "Ł" would come after "Z". The stable
    // sort leaves entries with equal names in search-path order.
    QCollator collator{QLocale(languageCode)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(listed.begin(), listed.end(),
                     [&collator](const Identity &a, const Identity &b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    return listed;
}

std::optional<Identity> DesktopEntries::byId(const QString &id) const
{
    for (const Entry &entry : m_entries) {
        if (entry.id == id)
            return Identity{entry.id, entry.name};
    }
    return std::nullopt;
}

std::optional<Identity> DesktopEntries::byExecutable(const QString &executable) const
{
    // An entry without Exec has an empty program, which an empty path would match.
    if (executable.isEmpty())
        return std::nullopt;
    const QString fileName = QFileInfo(executable).fileName();
    // The first entry with the same file name is only remembered, because a later one may have the
    // exact path. For "/opt/b/zoom", an entry running "/opt/b/zoom" wins over an earlier one
    // running plain "zoom".
    const Entry *sameName = nullptr;
    for (const Entry &entry : m_entries) {
        if (entry.program == executable)
            return Identity{entry.id, entry.name};
        // Without this test, an entry that runs `python3 /opt/a.py` would claim other processes
        // whose executable is named python3.
        if (!sameName && !isInterpreter(entry.program) &&
            QFileInfo(entry.program).fileName() == fileName)
            sameName = &entry;
    }
    if (sameName)
        return Identity{sameName->id, sameName->name};
    return std::nullopt;
}

std::optional<Identity> DesktopEntries::byWindowClass(const QString &instance,
                                                      const QString &windowClass) const
{
    for (const Entry &entry : m_entries) {
        // Many entries have no StartupWMClass, so an empty class would match the first of them.
        // This comparison is case-sensitive, unlike the one on ids below.
        if (!windowClass.isEmpty() && entry.startupWMClass == windowClass)
            return Identity{entry.id, entry.name};
    }
    // The class is tried against the whole table before the instance gets a turn.
    for (const QString &candidate : {windowClass, instance}) {
        if (candidate.isEmpty())
            continue;
        for (const Entry &entry : m_entries) {
            if (entry.id.compare(candidate, Qt::CaseInsensitive) == 0)
                return Identity{entry.id, entry.name};
        }
    }
    return std::nullopt;
}

Identity ofProcess(qint64 pid)
{
    // Reads all menu entries anew on each call; for several processes, make one table and pass it
    // to the overload.
    return ofProcess(pid, DesktopEntries::installed());
}

Identity ofProcess(qint64 pid, const DesktopEntries &entries, const QString &procRoot)
{
    const QString processDir = procRoot + u'/' + QString::number(pid);
    if (pid <= 0 || !QFileInfo::exists(processDir))
        return {};
    // Flatpak comes first because the executable's path is one inside the sandbox, which says
    // little about the host's menu entries.
    QString flatpakId = flatpakIdFromInfo(processDir);
    if (flatpakId.isEmpty())
        flatpakId = flatpakIdFromCgroup(processDir);
    if (!flatpakId.isEmpty())
        return named(flatpakId, entries);

    const QString executable = readLink(processDir + QStringLiteral("/exe"));
    if (!executable.isEmpty()) {
        if (const auto entry = entries.byExecutable(executable))
            return *entry;
        const QString fileName = QFileInfo(executable).fileName();
        return {fileName, fileName};
    }
    // Reached when the "exe" link can't be read, as for another user's process. The kernel cuts
    // this name to 15 characters, so a long one may differ from the file name.
    const QString command = readFirstLine(processDir + QStringLiteral("/comm"));
    return {command, command};
}

} // namespace AppIdentity
