/*
 * Keeps the dictionary in memory, its file and the compiled text processor in step. An edit builds
 * a changed copy of m_data, hands it to changeData, which signals a real difference, and then goes
 * through commit, which rebuilds the processor and saves. Saving takes a file lock, rereads the
 * file and, when its digest differs from the last one seen, merges the foreign changes before
 * writing. m_onDisk and m_onDiskDigest describe the base of that merge. A file that fails to load
 * is moved aside, and if that fails too, saving is refused.
 */
#include "Text/DictionaryStore.h"

#include "Text/TextSegmentation.h"

#include "Text/DictionaryMerge.h"

#include "Data/Base/DataLog.h"
#include "Support/AtomicFile.h"
#include "Support/FileLock.h"
#include "Support/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <stdexcept>

namespace {

QStringList lowerCased(const QStringList &words)
{
    QStringList lower;
    lower.reserve(words.size());
    for (const QString &word : words)
        lower.append(word.toLower());
    return lower;
}

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

DictionaryStore::DictionaryStore(const QString &fileURL, bool paragraphs, QObject *parent,
                                 Clock clock)
    : QObject(parent)
    , m_paragraphs(paragraphs)
    , m_fileURL(fileURL)
{
    Loaded loaded = load(fileURL, clock);
    m_data = std::move(loaded.data);
    m_corruptBackupURL = std::move(loaded.backupURL);
    m_keepUnreadableFile = loaded.keepUnreadableFile;
    // This is the base for the first merge. Without a file it is the default data with an empty
    // digest, so a file that another process creates before our first save is merged against those
    // defaults.
    m_onDisk = m_data;
    m_onDiskDigest = std::move(loaded.digest);
    m_processor = TextProcessor{m_paragraphs, TextProcessor::compileFillers(m_data.fillerWords),
                                TextProcessor::compileReplacements(m_data.replacements)};
}

DictionaryStore::Loaded DictionaryStore::load(const QString &fileURL, const Clock &clock)
{
    try {
        QByteArray digest;
        std::optional<DictionaryData> data = read(fileURL, &digest);
        // A missing file is no failure: the defaults are used and nothing is moved aside.
        if (!data)
            return {DictionaryData::defaultData(), {}, std::nullopt, false};
        return {std::move(*data), std::move(digest), std::nullopt, false};
    } catch (const std::exception &error) {
        qCCritical(Log::data(), "Dictionary load failed, using defaults: %s", error.what());
    }
    std::optional<QString> backup = moveAside(fileURL, clock);
    // The last value becomes m_keepUnreadableFile, so it is true only when the bad file is still
    // in its place.
    return {DictionaryData::defaultData(), {}, backup, !backup.has_value()};
}

std::optional<DictionaryData> DictionaryStore::read(const QString &fileURL, QByteArray *digest)
{
    const QFileInfo info(fileURL);
    // exists() follows links and is false for a dangling one. The second test sends such a link on
    // to the read instead of taking it for a missing file.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    auto bytes = RegularFile::readBounded(fileURL, DictionaryData::maximumFileSize);
    if (const QString *problem = std::get_if<QString>(&bytes))
        throw std::runtime_error(problem->toStdString());
    *digest = digestOf(std::get<QByteArray>(bytes));
    DictionaryData data = DictionaryData::decode(std::get<QByteArray>(bytes));
    // Fillers are normalised here so that m_data, m_onDisk and a file reread at a save are
    // compared in the same form.
    data.fillerWords = normalizedFillers(data.fillerWords);
    return data;
}

std::optional<QString> DictionaryStore::moveAside(const QString &fileURL, const Clock &clock)
{
    const QFileInfo info(fileURL);
    // The C locale keeps the digits of the file name independent of the user's locale. For
    // words.json the names tried are words.corrupt-STAMP.json, then words.corrupt-STAMP-2.json and
    // so on up to 99.
    const QString stamp =
        QLocale::c().toString(clock().toLocalTime(), QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString stem = info.completeBaseName() + QStringLiteral(".corrupt-") + stamp;
    QString name = stem + QStringLiteral(".json");
    std::optional<QString> failure = moveFileAside(fileURL, info.dir().filePath(name));
    // An earlier copy of the same second is never replaced.
    for (int n = 2; failure && QFileInfo::exists(info.dir().filePath(name)) && n < 100; ++n) {
        // Reached only while the name just tried exists, so a move that failed for another reason
        // ends the loop at once.
        name = stem + QStringLiteral("-%1.json").arg(n);
        failure = moveFileAside(fileURL, info.dir().filePath(name));
    }
    if (failure) {
        qCCritical(Log::data(), "Could not move the unreadable dictionary aside: %s",
                   qUtf8Printable(*failure));
        // load() reads the missing name as "still in place" and blocks saving.
        return std::nullopt;
    }
    qCInfo(Log::data(), "Moved the unreadable dictionary to %s", qUtf8Printable(name));
    return info.dir().filePath(name);
}

void DictionaryStore::setCorruptBackupURL(const std::optional<QString> &url)
{
    if (url == m_corruptBackupURL)
        return;
    m_corruptBackupURL = url;
    Q_EMIT corruptBackupURLChanged();
}

// The flag is not part of the dictionary data, so nothing is saved. paragraphsChanged is emitted
// while processor() still returns the old one; code that needs the new processor has to wait for
// processorChanged.
void DictionaryStore::setParagraphs(bool paragraphs)
{
    if (paragraphs == m_paragraphs)
        return;
    m_paragraphs = paragraphs;
    Q_EMIT paragraphsChanged();
    rebuildProcessor();
}

// The messages are tried in order: nothing entered, every piece too long, every piece already
// known. Pieces that are too long are dropped without a message as long as one other piece fits.
// The input "kot, , pies" gives the two pieces kot and pies.
std::optional<QString> DictionaryStore::addVocabulary(const QString &input)
{
    static const QRegularExpression separators(QStringLiteral("[,\\n\\r]"));
    QStringList pieces;
    for (const QString &piece : input.split(separators)) {
        if (const QString trimmed = piece.trimmed(); !trimmed.isEmpty())
            pieces.append(trimmed);
    }
    if (pieces.isEmpty())
        return tr("Wpisz słowo lub frazę.");
    QStringList kept;
    for (const QString &piece : pieces) {
        if (TextSegmentation::characterCount(piece) <= maximumWordLength)
            kept.append(piece);
    }
    if (kept.isEmpty())
        return tr("Maksymalnie %1 znaków na słowo.").arg(maximumWordLength);
    // The words are in memory before commit runs, so they stay usable even when its message
    // reports a failed save.
    if (mergeVocabulary(kept) > 0)
        return commit();
    if (kept.size() == 1)
        return tr("„%1” jest już w słowniku.").arg(kept.first());
    return tr("Wszystkie te słowa są już w słowniku.");
}

// Trims and measures the words itself because importJSON passes them on directly from the imported
// file. Keys are added to the set on the way, so "Kot" followed by "kot" appends one entry, in the
// first spelling.
int DictionaryStore::mergeVocabulary(const QStringList &words)
{
    const QStringList lower = lowerCased(m_data.vocabulary);
    QSet<QString> present(lower.begin(), lower.end());
    DictionaryData changed = m_data;
    int appended = 0;
    for (const QString &word : words) {
        const QString trimmed = word.trimmed();
        const QString key = trimmed.toLower();
        if (trimmed.isEmpty() || TextSegmentation::characterCount(trimmed) > maximumWordLength ||
            present.contains(key))
            continue;
        present.insert(key);
        changed.vocabulary.append(trimmed);
        ++appended;
    }
    changeData(changed);
    return appended;
}

void DictionaryStore::removeVocabulary(const QString &word)
{
    const QString key = word.trimmed().toLower();
    DictionaryData changed = m_data;
    changed.vocabulary.removeIf([&](const QString &entry) { return entry.toLower() == key; });
    // The size tells whether an entry matched; without a match the file is not rewritten and the
    // processor is not rebuilt.
    if (changed.vocabulary.size() == m_data.vocabulary.size())
        return;
    changeData(changed);
    commit();
}

bool DictionaryStore::containsVocabulary(const QString &word) const
{
    return lowerCased(m_data.vocabulary).contains(word.trimmed().toLower());
}

std::optional<QString> DictionaryStore::upsert(const ReplacementRule &rule)
{
    // The checks run on the normalised triggers and the trimmed replacement, which are also what
    // gets stored, so input of blanks alone counts as empty.
    const QStringList triggers = normalizedTriggers(rule.triggers);
    if (triggers.isEmpty())
        return tr("Podaj przynajmniej jedno słowo do zamiany.");
    const QString replacement = rule.replacement.trimmed();
    if (replacement.isEmpty())
        return tr("Podaj tekst zamiany.");
    // The rule's own id is left out of the search; otherwise saving an edited rule that keeps one
    // of its triggers would conflict with itself.
    if (const std::optional<QString> conflict = firstConflict(triggers, rule.id))
        return tr("„%1” jest już używane w innej regule.").arg(*conflict);

    DictionaryData changed = m_data;
    const ReplacementRule stored{rule.id, triggers, replacement};
    const auto existing = std::find_if(changed.replacements.begin(), changed.replacements.end(),
                                       [&](const ReplacementRule &r) { return r.id == rule.id; });
    // A known id is overwritten in place, so editing a rule does not change its position in the
    // list.
    if (existing != changed.replacements.end())
        *existing = stored;
    else
        changed.replacements.append(stored);
    changeData(changed);
    return commit();
}

void DictionaryStore::removeRule(const QUuid &id)
{
    DictionaryData changed = m_data;
    changed.replacements.removeIf([&](const ReplacementRule &rule) { return rule.id == id; });
    if (changed.replacements.size() == m_data.replacements.size())
        return;
    changeData(changed);
    commit();
}

void DictionaryStore::setFillers(const QStringList &words)
{
    DictionaryData changed = m_data;
    changed.fillerWords = normalizedFillers(words);
    changeData(changed);
    commit();
}

int DictionaryStore::importJSON(const QString &path)
{
    // A read that throws leaves the dictionary untouched, since no merge has started yet.
    const DictionaryImportCandidates candidates = DictionaryImport::read(path);
    // C++ does not fix which of the two merges runs first. That does no harm, because each starts
    // from the current m_data and appends to a different list.
    int count = mergeVocabulary(candidates.vocabulary) + mergeRules(candidates.rules);
    if (!candidates.olderFormat && candidates.fillerWords)
        count += mergeFillers(*candidates.fillerWords);
    // One save covers the whole import, and none happens when nothing was new. A value from commit
    // means failure; the merged entries then remain in memory although the import throws.
    if (count > 0 && commit())
        throw DictionaryImportError(DictionaryImportError::Kind::saveFailed);
    return count;
}

std::optional<QString> DictionaryStore::commit()
{
    // Rebuilding comes before saving so that the edit takes effect even when the file cannot be
    // written. The second rebuild is needed only when save() brought another process's changes
    // into m_data.
    rebuildProcessor();
    try {
        if (save())
            rebuildProcessor();
    } catch (const std::exception &error) {
        qCCritical(Log::data(), "Dictionary save failed: %s", error.what());
        const QString message =
            tr("Nie udało się zapisać słownika. Zmiany działają tylko do zamknięcia aplikacji.");
        setSaveError(message);
        return message;
    }
    // A successful save clears the error left by an earlier one.
    setSaveError(std::nullopt);
    return std::nullopt;
}

bool DictionaryStore::save()
{
    // Checked before the folder or the file is touched. Nothing resets the flag, so it holds for
    // the life of the store.
    if (m_keepUnreadableFile) {
        throw std::runtime_error(
            "the unreadable dictionary file could not be moved aside and is kept as it is");
    }
    const QFileInfo info(m_fileURL);
    if (!QDir().mkpath(info.absolutePath()))
        throw std::runtime_error("cannot create the folder " + info.absolutePath().toStdString());
    // Another writer (a second process) reads, merges and writes only after
    // this one is done, and so keeps what it wrote.
    const FileLock lock(m_fileURL);
    // The reread has to happen under the lock: a write by another process between it and our own
    // write would otherwise be overwritten unseen.
    const DictionaryData merged = mergedWithFile();
    const QByteArray bytes = encoded(merged);
    writeAtomically(m_fileURL, bytes);
    // The base moves forward only after the write has succeeded. If the write throws, the old base
    // stays and the next save works out our changes from it again.
    m_onDisk = merged;
    m_onDiskDigest = digestOf(bytes);
    if (merged == m_data)
        return false;
    // changeData announces the foreign changes but does not recompile; returning true makes commit
    // do that.
    changeData(merged);
    return true;
}

DictionaryData DictionaryStore::mergedWithFile() const
{
    QByteArray digest;
    std::optional<DictionaryData> file;
    try {
        file = read(m_fileURL, &digest);
    } catch (const std::exception &error) {
        // Written meanwhile by someone else and unreadable: never replaced,
        // so that nothing in it is lost.
        throw std::runtime_error(std::string("the dictionary file changed and cannot be read: ") +
                                 error.what());
    }
    // A file that has vanished is written anew from our data and not taken as a removal of every
    // entry. An equal digest means that the bytes are those we last read or wrote, so there is
    // nothing to merge.
    if (!file || digest == m_onDiskDigest)
        return m_data;
    qCInfo(Log::data(), "The dictionary file changed since it was read: merging the changes");
    return DictionaryMerge::changesOnto(m_onDisk, m_data, *file);
}

void DictionaryStore::exportJSON(const QString &path) const
{
    // Leaves m_onDisk and its digest alone, and still works when m_keepUnreadableFile blocks
    // saving.
    writeAtomically(path, encoded(m_data));
}

void DictionaryStore::writeAtomically(const QString &path, const QByteArray &bytes)
{
    if (const std::optional<QString> failure = writeFileAtomically(path, bytes))
        throw std::runtime_error(failure->toStdString());
}

QByteArray DictionaryStore::encoded(const DictionaryData &data)
{
    return QJsonDocument(data.toJson()).toJson(QJsonDocument::Indented);
}

// Keeps the order of first appearance and stores the lower-cased form itself: " Hmm", "hmm" and ""
// become the single entry hmm.
QStringList DictionaryStore::normalizedFillers(const QStringList &words)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &word : words) {
        const QString normal = word.trimmed().toLower();
        if (!normal.isEmpty() && !seen.contains(normal)) {
            seen.insert(normal);
            kept.append(normal);
        }
    }
    return kept;
}

QStringList DictionaryStore::normalizedTriggers(const QStringList &triggers)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QStringList kept;
    QSet<QString> seen;
    for (const QString &trigger : triggers) {
        // Skipping empty parts both trims the ends and collapses inner runs, so "  na   pewno "
        // becomes "na pewno". The Unicode option makes this cover blanks such as the no-break
        // space. Case is kept in the stored trigger and ignored only when looking for duplicates.
        const QString normal = trigger.split(whitespace, Qt::SkipEmptyParts).join(QLatin1Char(' '));
        if (normal.isEmpty() || seen.contains(normal.toLower()))
            continue;
        seen.insert(normal.toLower());
        kept.append(normal);
    }
    return kept;
}

std::optional<QString> DictionaryStore::firstConflict(const QStringList &triggers,
                                                      const std::optional<QUuid> &excluding) const
{
    QSet<QString> used;
    for (const ReplacementRule &rule : m_data.replacements) {
        if (excluding && rule.id == *excluding)
            continue;
        for (const QString &trigger : rule.triggers)
            used.insert(trigger.toLower());
    }
    // Returns the trigger as the caller spelled it, so that upsert can quote it in its message.
    for (const QString &trigger : triggers) {
        if (used.contains(trigger.toLower()))
            return trigger;
    }
    return std::nullopt;
}

// One pass with the stored triggers and ids in sets: an import of many
// rules grows with their number, not with its square.
int DictionaryStore::mergeRules(const QList<ReplacementRule> &rules)
{
    QSet<QString> used;
    QSet<QUuid> ids;
    for (const ReplacementRule &rule : m_data.replacements) {
        ids.insert(rule.id);
        for (const QString &trigger : rule.triggers)
            used.insert(trigger.toLower());
    }
    DictionaryData changed = m_data;
    int appended = 0;
    for (const ReplacementRule &incoming : rules) {
        const QStringList triggers = normalizedTriggers(incoming.triggers);
        const QString replacement = incoming.replacement.trimmed();
        const bool conflicts = std::any_of(triggers.begin(), triggers.end(), [&](const QString &t) {
            return used.contains(t.toLower());
        });
        // One taken trigger leaves out the whole incoming rule, not just that trigger. Accepted
        // triggers join the set below, so of two imported rules sharing a trigger the first one
        // wins.
        if (triggers.isEmpty() || replacement.isEmpty() || conflicts)
            continue;
        // An id already in use, by a stored rule or an earlier one of this import, is exchanged
        // for a fresh one, so an import adds rules and never overwrites one.
        const QUuid id = ids.contains(incoming.id) ? QUuid::createUuid() : incoming.id;
        ids.insert(id);
        for (const QString &trigger : triggers)
            used.insert(trigger.toLower());
        changed.replacements.append({id, triggers, replacement});
        ++appended;
    }
    changeData(changed);
    return appended;
}

int DictionaryStore::mergeFillers(const QStringList &words)
{
    // Taken before changeData replaces the list. With 3 stored words and 2 incoming ones, one of
    // them known, the list grows to 4 and the result is 1.
    const qsizetype before = m_data.fillerWords.size();
    DictionaryData changed = m_data;
    changed.fillerWords = normalizedFillers(m_data.fillerWords + words);
    changeData(changed);
    return int(m_data.fillerWords.size() - before);
}

void DictionaryStore::changeData(const DictionaryData &data)
{
    // Callers may pass an unchanged copy, as a merge that found nothing new does; dataChanged is
    // then not emitted. Neither saving nor recompiling happens here, so callers follow up with
    // commit where it is needed.
    if (data == m_data)
        return;
    m_data = data;
    Q_EMIT dataChanged();
}

void DictionaryStore::rebuildProcessor()
{
    // The processor is replaced as a whole, so copies handed out earlier keep the old rules until
    // their holders fetch a new one on processorChanged.
    m_processor = TextProcessor{m_paragraphs, TextProcessor::compileFillers(m_data.fillerWords),
                                TextProcessor::compileReplacements(m_data.replacements)};
    Q_EMIT processorChanged();
}

void DictionaryStore::setSaveError(const std::optional<QString> &message)
{
    if (message == m_saveError)
        return;
    m_saveError = message;
    Q_EMIT saveErrorChanged();
}
