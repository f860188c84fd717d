/*
 * Answers five read-only tools over the stored meetings and notes with plain text. call() picks a
 * coroutine by tool name; it reads its arguments, opens the library, fetches records and formats
 * them as list lines or as one Markdown document. Searches go to the full-text index first and
 * fall back to the database when there is no index or it gives no answer. Bad arguments come back
 * as results flagged as errors, while an unknown tool name throws. The library reader is held by
 * reference and must outlive the tools.
 */
#include "Meetings/MCP/MCPTools.h"

#include "App/Base/AppPaths.h"
#include "Data/Database.h"
#include "Data/MeetingSearch.h"
#include "Meetings/MeetingExport.h"
#include "Meetings/MeetingLabel.h"
#include "Meetings/MeetingTime.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Meetings/Search/MeetingSearchResults.h"
#include "Meetings/Search/SearchQuery.h"
#include "Notes/NoteTitles.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// These names must stay in step with definitions() and the branches of call(). knows() looks only
// here, so a name added here alone would be accepted by the server and then end in UnknownTool.
const QStringList toolNames{QStringLiteral("list_meetings"), QStringLiteral("get_meeting"),
                            QStringLiteral("search_meetings"), QStringLiteral("list_notes"),
                            QStringLiteral("get_note")};
const QString separator = QStringLiteral(" · ");

QString translated(const char *text)
{
    return QCoreApplication::translate("MCPTools", text);
}

// The range covers LF, VT, FF and CR; the single values are NEL and the Unicode line and paragraph
// separators.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The tab is a control character in Unicode, not a space separator, so it needs its own test. The
// category also covers the no-break space.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Strips blanks from both ends, and line breaks too if asked. With `lineBreaksToo` false a line
// break stops the trimming: " \n x " becomes "\n x". Text made up only of dropped characters gives
// an empty string, because `start` runs up to `end`.
QString trimmed(const QString &text, bool lineBreaksToo)
{
    const auto drop = [lineBreaksToo](QChar c) {
        return isBlank(c) || (lineBreaksToo && isLineBreak(c));
    };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && drop(text[start])) {
        ++start;
    }
    while (end > start && drop(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

// Swaps each line break for one space, so a title with several lines cannot split a list entry or
// a heading. The length stays the same: "a\r\nb" gets two spaces between the letters.
QString flattened(QString text)
{
    for (QChar &c : text) {
        if (isLineBreak(c)) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

// The arguments as an object; anything else counts as empty.
const JSONValue::Object &objectOf(const JSONValue &arguments)
{
    // Static, because the function returns a reference that has to stay valid after the call.
    static const JSONValue::Object empty;
    const JSONValue::Object *object = arguments.objectPayload();
    return object ? *object : empty;
}

// Null stands for a missing key and also for arguments that are not an object. The pointer leads
// into `arguments` and must not be used after that value is gone.
const JSONValue *member(const JSONValue &arguments, const char *name)
{
    const auto &object = objectOf(arguments);
    const auto it = object.find(QString::fromLatin1(name));
    return it == object.end() ? nullptr : &it->second;
}

// Brings the limit into range instead of refusing it: with a fallback of 20 and a maximum of 50, 0
// becomes 1, 500 becomes 50 and a missing limit becomes 20. The clamp runs on 64 bits before the
// cast, so a huge number cannot wrap around into the range.
int limitArgument(const JSONValue &arguments, int fallback, int maximum)
{
    const JSONValue *value = member(arguments, "limit");
    const std::optional<qint64> number = value ? value->intValue() : std::nullopt;
    return static_cast<int>(std::clamp<qint64>(number.value_or(fallback), 1, maximum));
}

// A missing, non-string or blank query reads as empty. The list tools take that as no filter,
// while searchMeetings() refuses it.
QString queryArgument(const JSONValue &arguments)
{
    const JSONValue *value = member(arguments, "query");
    const QString *text = value ? value->stringPayload() : nullptr;
    return text ? trimmed(*text, true) : QString();
}

// Returns nothing unless the text has the plain dashed form of 8-4-4-4-12 hex digits. The pattern
// comes first because QUuid also reads the form in braces and answers unreadable text with a null
// id instead of an error.
std::optional<QUuid> idArgument(const JSONValue &arguments)
{
    const JSONValue *value = member(arguments, "id");
    const QString *text = value ? value->stringPayload() : nullptr;
    if (!text) {
        return std::nullopt;
    }
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QString candidate = trimmed(*text, false);
    if (!form.match(candidate).hasMatch()) {
        return std::nullopt;
    }
    return QUuid(candidate);
}

// Defaults to true for a missing or non-boolean value, in line with the default that definitions()
// announces.
bool transcriptArgument(const JSONValue &arguments)
{
    const JSONValue *value = member(arguments, "transcript");
    const bool *flag = value ? value->boolPayload() : nullptr;
    return flag ? *flag : true;
}

// Builds the schema of one argument. Only the parts passed in become keys, so a property without a
// range carries no "minimum" or "maximum". The range here merely informs the client;
// limitArgument() is what applies it.
JSONValue property(const char *type, const char *description = nullptr,
                   std::optional<int> minimum = std::nullopt,
                   std::optional<int> maximum = std::nullopt,
                   std::optional<JSONValue> fallback = std::nullopt)
{
    JSONValue::Object schema{{QStringLiteral("type"), JSONValue(type)}};
    if (description) {
        schema.emplace(QStringLiteral("description"), JSONValue(QString::fromUtf8(description)));
    }
    if (minimum) {
        schema.emplace(QStringLiteral("minimum"), JSONValue(*minimum));
    }
    if (maximum) {
        schema.emplace(QStringLiteral("maximum"), JSONValue(*maximum));
    }
    if (fallback) {
        schema.emplace(QStringLiteral("default"), *fallback);
    }
    return schema;
}

// Assembles one entry of the tool list. "required" is left out when no argument is mandatory.
JSONValue tool(const char *name, const char *title, const char *description,
               JSONValue::Object properties, const QStringList &required)
{
    JSONValue::Object schema{{QStringLiteral("type"), JSONValue("object")},
                             {QStringLiteral("properties"), JSONValue(std::move(properties))},
                             {QStringLiteral("additionalProperties"), JSONValue(false)}};
    if (!required.isEmpty()) {
        JSONValue::Array names;
        for (const QString &requiredName : required) {
            names.emplace_back(requiredName);
        }
        schema.emplace(QStringLiteral("required"), JSONValue(std::move(names)));
    }
    // The same hints go out with every tool, so they hold only as long as each tool just reads. A
    // tool that changes data would need hints of its own.
    const JSONValue annotations = JSONValue::Object{
        {QStringLiteral("readOnlyHint"), JSONValue(true)},
        {QStringLiteral("destructiveHint"), JSONValue(false)},
        {QStringLiteral("idempotentHint"), JSONValue(true)},
        {QStringLiteral("openWorldHint"), JSONValue(false)},
    };
    return JSONValue::Object{
        {QStringLiteral("name"), JSONValue(name)},
        {QStringLiteral("title"), JSONValue(title)},
        {QStringLiteral("description"), JSONValue(QString::fromUtf8(description))},
        {QStringLiteral("inputSchema"), JSONValue(std::move(schema))},
        {QStringLiteral("annotations"), annotations}};
}

// The sort is stable: records with the same creation time keep the order in which they arrived.
template<typename Record>
void newestFirst(QList<Record> &records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const Record &a, const Record &b) { return a.createdAt > b.createdAt; });
}

// A record created exactly at `since` stays, and without a `since` nothing is removed.
template<typename Record>
void keepSince(QList<Record> &records, const std::optional<QDateTime> &since)
{
    if (since) {
        records.removeIf([&since](const Record &record) { return record.createdAt < *since; });
    }
}

// `empty` is the untranslated source text; it is looked up only when there are no lines to join.
QString joinedLines(const QStringList &lines, const char *empty)
{
    return lines.isEmpty() ? translated(empty) : lines.join(QLatin1Char('\n'));
}

using Entry = std::pair<MeetingRecord, QList<MeetingSearchHitLine>>;

// Searches without the index. The folded query is matched as one phrase against each folded
// segment, and the first hit gives the meeting its single line. A meeting in which no segment
// matches is kept without lines, since the database may have found the query elsewhere, such as in
// the title.
QCoro::Task<QList<Entry>> storeSearch(QString query, int limit, std::shared_ptr<Database> database)
{
    const QString needle = MeetingSearch::fold(query);
    auto fetching = database->meetings(query, limit);
    const QList<MeetingRecord> meetings = co_await fetching;
    QList<Entry> entries;
    for (const MeetingRecord &meeting : meetings) {
        auto fetchingSegments = database->segments(meeting.id);
        const QList<MeetingSegmentRecord> segments = co_await fetchingSegments;
        QList<MeetingSearchHitLine> lines;
        for (const MeetingSegmentRecord &segment : segments) {
            // Echo segments are passed over, so a quoted line comes from a segment not marked as
            // an echo.
            if (!segment.isEcho && MeetingSearch::fold(segment.text).contains(needle)) {
                lines.append({MeetingSearchHitLine::Segment{segment.id, segment.start},
                              MeetingLabel::label(meeting, segment.track, segment.speaker),
                              MeetingSearchSnippet::make(segment.text, {needle}, 80)});
                break;
            }
        }
        entries.append({meeting, lines});
    }
    co_return entries;
}

// Finds notes through the index if it can. The database search below takes over when there is no
// index, when the query yields no terms, or when the index returns no answer. An answer with zero
// hits still counts as one and does not lead to the fallback.
QCoro::Task<QList<NoteRecord>> matchingNotes(QString query, int limit,
                                             MeetingLibraryReader::Library library)
{
    if (library.index) {
        if (const auto terms = SearchQuery::terms(query)) {
            auto searching = library.index->noteHits(*terms, true, limit);
            const auto hits = co_await searching;
            if (hits) {
                QList<QUuid> ids;
                for (const NoteHit &hit : *hits) {
                    ids.append(hit.noteID);
                }
                auto fetching = library.database->notes(ids);
                co_return co_await fetching;
            }
        }
    }
    auto fetching = library.database->notes(query, limit);
    co_return co_await fetching;
}

} // namespace

MCPTools::MCPTools(MeetingLibraryReader &library, QTimeZone timeZone)
    : m_library(library)
    , m_timeZone(std::move(timeZone))
{}

bool MCPTools::knows(const QString &name) const
{
    return toolNames.contains(name);
}

// Describes the tools to the client. The limits given here repeat the numbers the handlers use, 20
// and 50 for the two lists and 10 and 30 for search_meetings, so a change in one place needs the
// same change in the other.
JSONValue::Array MCPTools::definitions() const
{
    const char *since =
        "ISO 8601 date (2026-10-01) or date and time; only meetings that started then or later.";
    const char *notesSince =
        "ISO 8601 date (2026-10-01) or date and time; only notes created then or later.";
    return {
        tool(
            "list_meetings", "List meetings",
            "List the meetings recorded with Velmora on this computer, newest first: date and "
            "time, "
            "title, length, the call app and the meeting id. Optionally only meetings whose title, "
            "notes or transcript contain the query, or that started on or after a date.",
            {{QStringLiteral("query"),
              property(
                  "string",
                  "Words to look for in the title, notes and transcript (any Polish word form).")},
             {QStringLiteral("since"), property("string", since)},
             {QStringLiteral("limit"), property("integer", nullptr, 1, 50, JSONValue(20))}},
            {}),
        tool("get_meeting", "Get a meeting",
             "One meeting as Markdown: title, date and length, participants, the user's notes, the "
             "AI "
             "notes, answered questions and the transcript with [mm:ss] times and speakers.",
             {{QStringLiteral("id"),
               property("string", "The meeting id from list_meetings or search_meetings.")},
              {QStringLiteral("transcript"),
               property("boolean",
                        "Include the transcript (default true). False for the notes only.",
                        std::nullopt, std::nullopt, JSONValue(true))}},
             {QStringLiteral("id")}),
        tool("search_meetings", "Search meetings",
             "Full-text search over every meeting's title, notes and transcript (Polish word forms "
             "and "
             "missing diacritics match). Best meetings first, each with up to two matching "
             "transcript "
             "lines: [mm:ss] speaker and the text around the match, plus the meeting id for "
             "get_meeting. "
             "Then the user's notes that match (\"Notatka:\" lines with a note id for get_note).",
             {{QStringLiteral("query"),
               property("string", "Words to find, e.g. \"budżet kampanii\".")},
              {QStringLiteral("limit"),
               property("integer", "Most meetings to return.", 1, 30, JSONValue(10))}},
             {QStringLiteral("query")}),
        tool("list_notes", "List notes",
             "List the user's notes in Velmora (typed, dictated or voice notes), newest first: "
             "date and "
             "time, title (or the first line), the length of a recording and the note id. "
             "Optionally "
             "only notes whose title or text contain the query, or created on or after a date.",
             {{QStringLiteral("query"),
               property("string",
                        "Words to look for in the title and text (any Polish word form).")},
              {QStringLiteral("since"), property("string", notesSince)},
              {QStringLiteral("limit"), property("integer", nullptr, 1, 50, JSONValue(20))}},
             {}),
        tool("get_note", "Get a note",
             "One note as Markdown: title, date, the length of its recording and the full text.",
             {{QStringLiteral("id"),
               property("string", "The note id from list_notes or search_meetings.")}},
             {QStringLiteral("id")}),
    };
}

QCoro::Task<MCPToolbox::Result> MCPTools::call(QString name, std::optional<JSONValue> arguments)
{
    // Missing arguments become an empty object, so the handlers see one shape and apply their
    // defaults.
    const JSONValue given = arguments.value_or(JSONValue(JSONValue::Object{}));
    if (name == QLatin1String("list_meetings")) {
        auto running = listMeetings(given);
        co_return co_await running;
    }
    if (name == QLatin1String("get_meeting")) {
        auto running = getMeeting(given);
        co_return co_await running;
    }
    if (name == QLatin1String("search_meetings")) {
        auto running = searchMeetings(given);
        co_return co_await running;
    }
    if (name == QLatin1String("list_notes")) {
        auto running = listNotes(given);
        co_return co_await running;
    }
    if (name == QLatin1String("get_note")) {
        auto running = getNote(given);
        co_return co_await running;
    }
    // The server asks knows() first, so this is reached by a direct caller or by a name that is
    // listed but has no branch above.
    throw UnknownTool(name);
}

// Accepts a bare date or a full date and time with seconds and an offset. "2026-10-01" means
// midnight in `m_timeZone`, which in a zone two hours ahead of UTC is 22:00 UTC on 30 September.
// "2026-10-01T09:30:00+02:00" is read as that instant, while "2026-10-01T09:30" gives nothing, as
// it has neither seconds nor offset.
std::optional<QDateTime> MCPTools::parseDate(const QString &text) const
{
    const QString value = trimmed(text, false);
    if (value.size() == 10) {
        const QDate day = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
        // Writing the day back and comparing admits only the exact padded form. Ten characters
        // that fail here cannot match the longer pattern below either, so they end as nothing.
        if (day.isValid() && day.toString(QStringLiteral("yyyy-MM-dd")) == value) {
            return QDateTime(day, QTime(0, 0), m_timeZone);
        }
    }
    static const QRegularExpression internetDate(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    if (!internetDate.match(value).hasMatch()) {
        return std::nullopt;
    }
    // The pattern settles only the shape; a month of 13 gets past it and is turned away by the
    // validity check.
    const QDateTime instant = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!instant.isValid()) {
        return std::nullopt;
    }
    return instant;
}

// Uses the zone in which parseDate() reads bare dates, so a day copied from a listing means the
// same day when it comes back as "since". The C locale keeps the output independent of the user's
// language.
QString MCPTools::dateText(const QDateTime &date) const
{
    return QLocale::c().toString(date.toTimeZone(m_timeZone), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Joins date, title and length, then the app name and the recording notice only where they apply,
// and the id last. The number of parts therefore varies, but the id always closes the line.
QString MCPTools::meetingLine(const MeetingRecord &meeting) const
{
    QStringList parts{dateText(meeting.createdAt), flattened(meeting.title),
                      MeetingTime::clock(meeting.duration)};
    if (meeting.appName && !meeting.appName->isEmpty()) {
        parts.append(*meeting.appName);
    }
    if (meeting.status == MeetingStatus::recording) {
        parts.append(translated("nagrywa się teraz"));
    }
    parts.append(QStringLiteral("id: ") + AppPaths::idText(meeting.id));
    return QStringLiteral("- ") + parts.join(separator);
}

// The file name decides whether the note counts as a recording; a note without one shows no
// length.
QString MCPTools::noteLine(const NoteRecord &note) const
{
    QStringList parts{dateText(note.createdAt), flattened(displayTitle(note))};
    if (note.audioFileName) {
        parts.append(translated("nagranie %1").arg(MeetingTime::clock(note.audioDuration)));
    }
    parts.append(QStringLiteral("id: ") + AppPaths::idText(note.id));
    return QStringLiteral("- ") + parts.join(separator);
}

namespace {

// Reads the common list arguments; a bad "since" is reported as a result.
struct ListArguments
{
    int limit = 0;
    std::optional<QDateTime> since;
    QString query;
    // Needed because an empty `since` alone cannot tell a filter that was not given from one that
    // could not be read.
    bool badSince = false;
};

} // namespace

// A missing, non-string or blank "since" means no filter. Text that parseDate() cannot read sets
// `badSince`, so the caller can report it instead of silently listing everything.
static ListArguments listArguments(const MCPTools &tools, const JSONValue &arguments)
{
    ListArguments read;
    read.limit = limitArgument(arguments, 20, 50);
    if (const JSONValue *since = member(arguments, "since")) {
        if (const QString *text = since->stringPayload();
            text && !trimmed(*text, false).isEmpty()) {
            read.since = tools.parseDate(*text);
            read.badSince = !read.since;
        }
    }
    read.query = queryArgument(arguments);
    return read;
}

// A query past the search's bounds, refused before any work.
static std::optional<MCPToolbox::Result> refusedQuery(const QString &query)
{
    switch (SearchQuery::fit(query)) {
    case SearchQuery::Fit::tooLong:
        return MCPToolbox::Result{
            translated("Zapytanie jest za długie: najwyżej %1 znaków. Podaj kilka słów.")
                .arg(SearchQuery::maximumLength),
            true};
    case SearchQuery::Fit::tooManyWords:
        return MCPToolbox::Result{
            translated("Zapytanie ma za dużo różnych słów: najwyżej %1. Podaj kilka słów.")
                .arg(SearchQuery::maximumWords),
            true};
    case SearchQuery::Fit::fits:
        break;
    }
    // Nothing returned means the query may run. An empty query is not this function's concern;
    // each tool decides that for itself.
    return std::nullopt;
}

static MCPToolbox::Result badSinceResult()
{
    return {
        translated("Nieprawidłowa data w „since”. Podaj datę jak 2026-10-01 albo datę z godziną "
                   "w ISO 8601."),
        true};
}

// Lists meetings, with or without a query. Date and query are checked before the library is
// opened, so a refused call does no reading.
QCoro::Task<MCPToolbox::Result> MCPTools::listMeetings(JSONValue arguments)
{
    const ListArguments read = listArguments(*this, arguments);
    if (read.badSince) {
        co_return badSinceResult();
    }
    if (auto refused = refusedQuery(read.query)) {
        co_return *refused;
    }
    auto opening = m_library.library();
    const MeetingLibraryReader::Library library = co_await opening;
    std::optional<QList<MeetingRecord>> candidates;
    if (!read.query.isEmpty() && library.index) {
        // Asks for 200 meetings rather than `read.limit`, because the results are sorted by date
        // and filtered afterwards. Cutting at 20 here could lose a newer meeting that the search
        // ranked 21st.
        auto loading = MeetingSearchResults::load(read.query, *library.index, *library.database,
                                                  200, {0, false});
        if (auto loaded = co_await loading) {
            candidates = loaded->meetings;
            newestFirst(*candidates);
        }
    }
    // Still unset when there was no query, no index or no answer from it. An empty list from the
    // index is an answer and is not searched for again.
    if (!candidates) {
        // With a date filter up to 200 records are requested, since some may be dropped below;
        // without one nothing is dropped and the limit itself is enough.
        auto fetching = library.database->meetings(read.query, read.since ? 200 : read.limit);
        candidates = co_await fetching;
    }
    keepSince(*candidates, read.since);
    QStringList lines;
    // mid() stops at the end of the list, so fewer candidates than the limit need no special case.
    for (const MeetingRecord &meeting : candidates->mid(0, read.limit)) {
        lines.append(meetingLine(meeting));
    }
    co_return Result{joinedLines(lines, "Brak spotkań."), false};
}

// An unusable id and an id without a meeting get different texts, both flagged as errors. The
// segments are fetched in either case; the transcript flag only tells the export whether to
// include them.
QCoro::Task<MCPToolbox::Result> MCPTools::getMeeting(JSONValue arguments)
{
    const std::optional<QUuid> id = idArgument(arguments);
    if (!id) {
        co_return Result{translated("Podaj id spotkania z list_meetings albo search_meetings."),
                         true};
    }
    auto opening = m_library.library();
    const MeetingLibraryReader::Library library = co_await opening;
    auto fetching = library.database->meeting(*id);
    const std::optional<MeetingRecord> meeting = co_await fetching;
    if (!meeting) {
        co_return Result{translated("Nie ma spotkania o tym id."), true};
    }
    auto fetchingSegments = library.database->segments(*id);
    const QList<MeetingSegmentRecord> segments = co_await fetchingSegments;
    co_return Result{MeetingExport::markdown(*meeting, segments, transcriptArgument(arguments)),
                     false};
}

// Writes the meeting hits first and the matching notes after them. Unlike the lists, it needs a
// query.
QCoro::Task<MCPToolbox::Result> MCPTools::searchMeetings(JSONValue arguments)
{
    const QString query = queryArgument(arguments);
    if (query.isEmpty()) {
        co_return Result{translated("Podaj, czego szukać (query)."), true};
    }
    if (auto refused = refusedQuery(query)) {
        co_return *refused;
    }
    // `limit` counts meetings, not output lines: a meeting with two hits takes two lines.
    const int limit = limitArgument(arguments, 10, 30);
    auto opening = m_library.library();
    const MeetingLibraryReader::Library library = co_await opening;
    std::optional<QList<Entry>> entries;
    if (library.index) {
        // Every row is answered with its lines; the count is not.
        auto loading = MeetingSearchResults::load(query, *library.index, *library.database, limit,
                                                  {limit, false});
        if (auto loaded = co_await loading) {
            entries.emplace();
            for (const MeetingRecord &meeting : loaded->meetings) {
                // value() gives an empty list for a meeting without hit lines; it then gets the
                // short form below instead of vanishing from the results.
                entries->append({meeting, loaded->hitLines.value(meeting.id)});
            }
        }
    }
    if (!entries) {
        auto searching = storeSearch(query, limit, library.database);
        entries = co_await searching;
    }
    QStringList lines;
    for (const auto &[meeting, hitLines] : *entries) {
        // A meeting named Plan gives "- Plan (2026-10-01 09:30)" as its heading. Without hits only
        // the id follows; with hits each line repeats heading and id around its snippet, so every
        // line can be cited alone.
        const QString heading = QStringLiteral("- ") + flattened(meeting.title) +
                                QStringLiteral(" (") + dateText(meeting.createdAt) +
                                QLatin1Char(')');
        const QString idPart = QStringLiteral("· id: ") + AppPaths::idText(meeting.id);
        if (hitLines.isEmpty()) {
            lines.append(heading + QLatin1Char(' ') + idPart);
        }
        for (const MeetingSearchHitLine &line : hitLines) {
            QString text = heading;
            // Only a hit from a transcript segment has a time to show; hits from other sources are
            // printed without the bracketed part.
            if (const auto *segment = std::get_if<MeetingSearchHitLine::Segment>(&line.source)) {
                text +=
                    QStringLiteral(" [") + MeetingTime::clock(segment->start) + QLatin1Char(']');
            }
            lines.append(text + QLatin1Char(' ') + line.label + QStringLiteral(": ") +
                         line.snippet.text + QLatin1Char(' ') + idPart);
        }
    }
    try {
        // Five notes at most are requested, whatever "limit" says. The meeting lines are complete
        // by now, so an exception from here on does not cost them.
        auto searchingNotes = matchingNotes(query, 5, library);
        const QList<NoteRecord> notes = co_await searchingNotes;
        for (const NoteRecord &note : notes) {
            lines.append(QStringLiteral("- ") + translated("Notatka") + QStringLiteral(": ") +
                         flattened(displayTitle(note)) + QStringLiteral(" (") +
                         dateText(note.createdAt) + QStringLiteral(") · note id: ") +
                         AppPaths::idText(note.id));
        }
    } catch (const std::exception &) {
        // A failed note search only drops the note lines.
    }
    // The "nothing found" text appears only if neither a meeting nor a note added a line.
    co_return Result{joinedLines(lines, "Nic nie znalazłem w spotkaniach ani notatkach."), false};
}

QCoro::Task<MCPToolbox::Result> MCPTools::listNotes(JSONValue arguments)
{
    const ListArguments read = listArguments(*this, arguments);
    if (read.badSince) {
        co_return badSinceResult();
    }
    if (auto refused = refusedQuery(read.query)) {
        co_return *refused;
    }
    auto opening = m_library.library();
    const MeetingLibraryReader::Library library = co_await opening;
    QList<NoteRecord> candidates;
    // With a query, up to 200 matches are fetched, put in date order and then cut. Without one,
    // the order of the database is kept and the fetch is widened only if a date filter will remove
    // some.
    if (!read.query.isEmpty()) {
        auto searching = matchingNotes(read.query, 200, library);
        candidates = co_await searching;
        newestFirst(candidates);
    } else {
        auto fetching = library.database->notes(QString(), read.since ? 200 : read.limit);
        candidates = co_await fetching;
    }
    keepSince(candidates, read.since);
    QStringList lines;
    for (const NoteRecord &note : candidates.mid(0, read.limit)) {
        lines.append(noteLine(note));
    }
    co_return Result{joinedLines(lines, "Brak notatek."), false};
}

// Builds the Markdown from a heading, a line with the date and any recording length, and the body,
// with a blank line between them.
QCoro::Task<MCPToolbox::Result> MCPTools::getNote(JSONValue arguments)
{
    const std::optional<QUuid> id = idArgument(arguments);
    if (!id) {
        co_return Result{translated("Podaj id notatki z list_notes albo search_meetings."), true};
    }
    auto opening = m_library.library();
    const MeetingLibraryReader::Library library = co_await opening;
    auto fetching = library.database->note(*id);
    const std::optional<NoteRecord> note = co_await fetching;
    if (!note) {
        co_return Result{translated("Nie ma notatki o tym id."), true};
    }
    QStringList blocks{QStringLiteral("# ") + flattened(displayTitle(*note))};
    QString dateLine = dateText(note->createdAt);
    if (note->audioFileName) {
        dateLine +=
            separator + translated("nagranie %1").arg(MeetingTime::clock(note->audioDuration));
    }
    blocks.append(dateLine);
    // Line breaks at both ends are trimmed as well, and a body with nothing left adds no block, so
    // the text does not end in blank lines.
    if (const QString body = trimmed(note->body, true); !body.isEmpty()) {
        blocks.append(body);
    }
    co_return Result{blocks.join(QStringLiteral("\n\n")), false};
}
