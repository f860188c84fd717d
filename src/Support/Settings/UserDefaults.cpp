/*
 * Keeps settings as one JSON object in a file and serves reads from a cached copy that is reloaded
 * when the file's stamp changes. The typed getters go through object(), which locks m_mutex,
 * refreshes and decodes one value. set() and remove() also hold a FileLock, refresh, change a copy
 * and pass it to saveLocked(), which adopts it as the cache only once it is written. Methods
 * ending in Locked need m_mutex held by the caller. A file that cannot be read blocks saving; one
 * that does not parse is moved aside.
 */
#include "Support/Settings/UserDefaults.h"

#include "Data/Base/DataLog.h"
#include "Support/AtomicFile.h"
#include "Support/FileLock.h"
#include "Support/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// JSON has no type for bytes or dates, so each is stored as an object with one of these as its
// sole key.
const QString dataTag = QStringLiteral("$data");
const QString dateTag = QStringLiteral("$date");

// An object with further keys, or whose tagged value is not a string, decodes as an ordinary map.
bool isTagged(const QJsonObject &object, const QString &tag)
{
    return object.size() == 1 && object.contains(tag) && object.value(tag).isString();
}

} // namespace

namespace UserDefaultsCoding {

// Recurses through lists and maps, so bytes and dates nested in them are tagged too. Dates are
// written in UTC with milliseconds.
QJsonValue encode(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QJsonObject{{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
        return QJsonObject{{dateTag, value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &item : value.toList()) {
            array.append(encode(item));
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            object.insert(it.key(), encode(it.value()));
        }
        return object;
    }
    default:
        return QJsonValue::fromVariant(value);
    }
}

QVariant decode(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (isTagged(object, dataTag)) {
            return QByteArray::fromBase64(object.value(dataTag).toString().toLatin1());
        }
        if (isTagged(object, dateTag)) {
            return QDateTime::fromString(object.value(dateTag).toString(), Qt::ISODateWithMs);
        }
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it) {
            map.insert(it.key(), decode(it.value()));
        }
        return map;
    }
    if (value.isArray()) {
        QVariantList list;
        for (const QJsonValue &item : value.toArray()) {
            list.append(decode(item));
        }
        return list;
    }
    if (value.isDouble()) {
        // Whole numbers come back as qint64 and others as double: a stored 3.0 returns as 3, while
        // 2.5 stays 2.5. Getters therefore have to accept both types whatever was set.
        const double number = value.toDouble();
        const auto whole = static_cast<qint64>(number);
        if (static_cast<double>(whole) == number) {
            return whole;
        }
        return number;
    }
    return value.toVariant();
}

} // namespace UserDefaultsCoding

UserDefaults &UserDefaults::standard()
{
    // Built on first use, and only once even when several threads arrive together.
    static UserDefaults defaults(standardSuiteName());
    return defaults;
}

QString UserDefaults::standardSuiteName()
{
    return QStringLiteral("com.velmora.app");
}

QString UserDefaults::suitesDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Velmora");
}

UserDefaults::UserDefaults(const QString &suiteName)
    : UserDefaults(suitesDirectory() + QLatin1Char('/') + suiteName + QStringLiteral(".json"), true)
{}

// The unnamed bool is not read; it only tells this overload, which takes a full path, from the one
// taking a suite name.
UserDefaults::UserDefaults(const QString &filePath, bool)
    : m_path(filePath)
{}

UserDefaults UserDefaults::atPath(const QString &filePath)
{
    return UserDefaults(filePath, true);
}

// Only the path is carried over; cached values, a kept save error and registered observers are
// not.
UserDefaults::UserDefaults(UserDefaults &&other) noexcept
    : m_path(std::move(other.m_path))
{}

QString UserDefaults::suiteName() const
{
    const QString name = QFileInfo(m_path).fileName();
    return name.endsWith(QLatin1String(".json")) ? name.chopped(5) : name;
}

QVariantMap UserDefaults::persistentDomain(const QString &name) const
{
    if (name == suiteName()) {
        return dictionaryRepresentation();
    }
    // Another suite is looked up beside this object's own file: from /tmp/a.json, the name b reads
    // /tmp/b.json.
    const QString sibling =
        QFileInfo(m_path).absolutePath() + QLatin1Char('/') + name + QStringLiteral(".json");
    return UserDefaults::atPath(sibling).dictionaryRepresentation();
}

QVariant UserDefaults::object(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    refreshLocked();
    const auto it = m_values.constFind(key);
    // An absent key gives an invalid QVariant, which contains() and the typed getters rely on to
    // report it as missing.
    return it == m_values.constEnd() ? QVariant() : UserDefaultsCoding::decode(*it);
}

bool UserDefaults::contains(const QString &key) const
{
    return object(key).isValid();
}

bool UserDefaults::boolValue(const QString &key) const
{
    const QVariant value = object(key);
    // Text counts as true when it is "true" or "yes" in either case, or a nonzero whole number: "
    // YES " and "2" are true, "no" and "0" are false.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") ||
               text.toLongLong() != 0;
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong) {
        return value.toDouble() != 0;
    }
    return value.typeId() == QMetaType::Bool && value.toBool();
}

qint64 UserDefaults::integer(const QString &key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return static_cast<qint64>(value.toDouble());
    case QMetaType::QString:
        // Parsed as a double and then truncated, so "12.7" gives 12; text that is no number gives
        // 0.
        return static_cast<qint64>(value.toString().trimmed().toDouble());
    default:
        return 0;
    }
}

double UserDefaults::doubleValue(const QString &key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().trimmed().toDouble();
    default:
        return 0;
    }
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    // Numbers are given as text, but a bool, list or map counts as no string.
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> UserDefaults::data(const QString &key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return value.toByteArray();
}

std::optional<QDateTime> UserDefaults::date(const QString &key) const
{
    const QVariant value = object(key);
    // A tagged date whose text does not parse decodes to an invalid QDateTime and is reported as
    // absent.
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid()) {
        return std::nullopt;
    }
    return value.toDateTime();
}

std::optional<QStringList> UserDefaults::stringList(const QString &key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    QStringList texts;
    for (const QVariant &item : value.toList()) {
        // One item that is not a string voids the whole list; an empty list is still returned as a
        // list.
        if (item.typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        texts.append(item.toString());
    }
    return texts;
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    refreshLocked();
    return UserDefaultsCoding::decode(m_values).toMap();
}

std::optional<QString> UserDefaults::set(const QString &key, const QVariant &value)
{
    // Comes before any locking because remove() takes both locks itself.
    if (!value.isValid()) {
        return remove(key);
    }
    std::lock_guard lock(m_mutex);
    const FileLock fileLock(m_path);
    // The whole object is written back, so what others saved must be read first, under the file
    // lock: if another process added b, setting a has to keep b.
    refreshLocked();
    QJsonObject changed = m_values;
    changed.insert(key, UserDefaultsCoding::encode(value));
    return saveLocked(changed);
}

std::optional<QString> UserDefaults::remove(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const FileLock fileLock(m_path);
    refreshLocked();
    // Nothing is written for an absent key, and an earlier save error stays as it was.
    if (!m_values.contains(key)) {
        return std::nullopt;
    }
    QJsonObject changed = m_values;
    changed.remove(key);
    return saveLocked(changed);
}

std::optional<QString> UserDefaults::removeAll()
{
    std::lock_guard lock(m_mutex);
    const FileLock fileLock(m_path);
    // A file that is already gone counts as removed.
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT) {
        return settleLocked(QStringLiteral("%1: cannot remove: %2")
                                .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    m_values = QJsonObject();
    // With the unreadable file gone, saveLocked() may write again.
    m_unreadable.reset();
    m_loaded = FileStamp();
    return settleLocked(std::nullopt);
}

int UserDefaults::observeSaveError(SaveErrorObserver observer)
{
    std::lock_guard lock(m_mutex);
    // Tokens are handed out in rising order and not reused after an observer is dropped.
    const int token = m_nextObserver++;
    m_saveErrorObservers.emplace_back(token, std::move(observer));
    return token;
}

void UserDefaults::stopSaveErrorObserver(int token)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_saveErrorObservers,
                  [token](const auto &entry) { return entry.first == token; });
}

// Keeps the outcome of a write and tells the observers of a failure or of
// the end of one.
std::optional<QString> UserDefaults::settleLocked(std::optional<QString> error)
{
    // Worked out before the old error is overwritten. For the outcomes good, bad, bad, good, good
    // the observers are called at the second, third and fourth.
    const bool told = error || m_saveError;
    m_saveError = std::move(error);
    if (told) {
        // Runs with m_mutex held, so an observer must not add or remove observers from here: the
        // list is being walked.
        for (const auto &entry : m_saveErrorObservers)
            entry.second();
    }
    return m_saveError;
}

std::optional<QString> UserDefaults::saveError() const
{
    std::lock_guard lock(m_mutex);
    return m_saveError;
}

bool UserDefaults::FileStamp::isRecent() const
{
    // Two seconds in nanoseconds. A file time ahead of the clock gives a negative age and also
    // counts as recent, so such a file is read again each time.
    constexpr qint64 window = 2'000'000'000;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return exists && qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec - modifiedNs < window;
}

UserDefaults::FileStamp UserDefaults::stampOf(const QString &path)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return FileStamp();
    }
    // The inode is included so that a file replaced by another of equal size and time is still
    // noticed.
    return FileStamp{true, static_cast<quint64>(info.st_ino), static_cast<qint64>(info.st_size),
                     static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Re-reads the file when it changed since it was last read, so that a
// value written by another process is seen. File times can be coarser
// than two quick writes, so a file changed in the last two seconds is
// read again even when its stamp looks the same.
void UserDefaults::refreshLocked() const
{
    const FileStamp stamp = stampOf(m_path);
    if (stamp == m_loaded && !stamp.isRecent()) {
        return;
    }
    loadLocked();
}

void UserDefaults::loadLocked() const
{
    // Stamped before reading: if the file changes during the read, the older stamp no longer
    // matches and the next refresh loads again. Stamping afterwards would hide that change.
    m_loaded = stampOf(m_path);
    m_values = QJsonObject();
    m_unreadable.reset();
    // A missing file simply means no settings; it is not marked unreadable, so a save can create
    // it.
    if (!m_loaded.exists) {
        return;
    }
    auto read = RegularFile::readBounded(m_path, maximumFileSize);
    if (const QString *problem = std::get_if<QString>(&read)) {
        // Makes saveLocked() refuse, since m_values is empty now and writing it would wipe
        // settings that are still in the file.
        m_unreadable = *problem;
        qCWarning(Log::data(), "Settings file unreadable (%s): kept as it is, defaults apply",
                  qUtf8Printable(*problem));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(std::get<QByteArray>(read), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        moveAsideLocked(error.error != QJsonParseError::NoError ? error.errorString()
                                                                : QStringLiteral("not an object"));
        return;
    }
    m_values = document.object();
}

void UserDefaults::moveAsideLocked(const QString &reason) const
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".damaged-") + stamp;
    std::optional<QString> failure = moveFileAside(m_path, aside);
    // Never replace an earlier damaged copy.
    for (int n = 1; failure && QFileInfo::exists(aside) && n < 100; ++n) {
        aside = m_path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
        failure = moveFileAside(m_path, aside);
    }
    if (failure) {
        // The damaged file still sits at the path, so saving is blocked as for an unreadable one.
        m_unreadable = reason;
        qCWarning(Log::data(), "Settings file damaged (%s) and not moved aside (%s): kept as it is",
                  qUtf8Printable(reason), qUtf8Printable(*failure));
        return;
    }
    qCWarning(Log::data(), "Settings file damaged (%s): moved aside to %s, defaults apply",
              qUtf8Printable(reason), qUtf8Printable(aside));
    // Nothing is left at the path, so the stamp of the moved file must not be kept; m_unreadable
    // stays empty and the next save starts a new file.
    m_loaded = FileStamp();
}

std::optional<QString> UserDefaults::saveLocked(const QJsonObject &values)
{
    std::optional<QString> error;
    // Checked first, so that a file whose contents are unknown is never overwritten.
    if (m_unreadable) {
        error = QStringLiteral("%1: the file could not be read (%2) and is kept as it is")
                    .arg(m_path, *m_unreadable);
    } else if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        error = QStringLiteral("%1: cannot create its folder").arg(m_path);
    } else {
        error = writeFileAtomically(m_path, QJsonDocument(values).toJson(QJsonDocument::Indented));
    }
    if (error) {
        qCWarning(Log::data(), "Settings not saved: %s", qUtf8Printable(*error));
        // m_values is left alone, so reads keep giving what the file held, not the value that
        // failed to save.
        return settleLocked(std::move(error));
    }
    m_values = values;
    // Records the stamp of the file just written, so this object's own save is not later taken for
    // a change by someone else.
    m_loaded = stampOf(m_path);
    return settleLocked(std::nullopt);
}
