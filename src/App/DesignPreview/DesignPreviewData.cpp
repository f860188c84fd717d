/*
 * Builds the isolated state a design preview runs on, and turns environment variables into the
 * choices its screens follow. makeAppState() joins the parts: it seeds the settings, picks a
 * memory store, writes the sample files into a fresh folder and hands the result to AppState as
 * overrides. Order counts there, because the settings and the data folder have to be in place
 * before AppState is constructed, and State's destructor takes things down the other way round.
 * The sample builders work from a `now` passed in, so their times stay relative to one moment. The
 * environment readers keep no state and fall back to a default or to nothing on a value they don't
 * know.
 */
#include "App/DesignPreview/DesignPreviewData.h"

#include "App/AppState.h"
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Settings/AppSettings.h"
#include "App/Settings/WindowBackgroundStyle.h"
#include "Data/Base/DataLog.h"
#include "Enhancement/BuiltInAIModes.h"
#include "Meetings/MeetingAudioSource.h"
#include "Networking/KeyStore.h"
#include "Support/AtomicFile.h"
#include "Support/FreshFolder.h"
#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace DesignPreviewData {

// Defined here, where AppSettings and AppState are complete types; the header only declares them,
// and a unique_ptr needs the full type to delete its object. It also has a job the members can't
// do themselves: destroying `sampleFolder` would free the path, not the directory it names.
State::~State()
{
    // The state goes first: nothing reads the folder's files any more.
    appState.reset();
    // AppState was constructed with a reference to these settings, so they may go only after it.
    // `suite` is shared with the settings and follows when the members are destroyed.
    settings.reset();
    // Empty when writeSampleFiles() failed. The substitute path that makeAppState() uses in that
    // case is never stored here, so it is never removed either.
    if (sampleFolder)
        QDir(*sampleFolder).removeRecursively();
}

std::shared_ptr<UserDefaults> openSuite()
{
    auto suite = std::make_shared<UserDefaults>(QString::fromLatin1(suiteName));
    // An empty file path is the sign of a suite that could not be opened. qFatal() ends the
    // process, so a caller gets a usable suite or doesn't get control back.
    if (suite->filePath().isEmpty())
        qFatal("Design preview: cannot open the defaults suite");
    // Emptied on opening and not on exit, so values left behind by a run that crashed are gone too
    // before seed() writes its own.
    suite->removeAll();
    return suite;
}

std::shared_ptr<KeyStore> makeKeyStore()
{
    // The one entry is filed under the router's account name, so a lookup of that account finds a
    // key; the suite name keeps the store apart by name as well.
    return KeyStore::inMemory(
        {{QString::fromLatin1(KeyStore::openRouterAccount), QString::fromLatin1(placeholderKey)}},
        QString::fromLatin1(suiteName));
}

AccountInfo sampleAccount()
{
    AccountInfo account;
    account.email = QStringLiteral("ola.nowak@example.com");
    // Both amounts are well inside their limits: 10,800 of 72,000 is 15 percent and 360,000 of
    // 3,000,000 is 12 percent. accountOverLimit() starts from this account and lifts the amounts
    // past the limits.
    account.usage = {QStringLiteral("2026-10"), 10'800, 72'000, 360'000, 3'000'000};
    return account;
}

// Signed in is the default, for an unset variable as well as for an unknown value. The value is
// lowered first, so "SignedOut" works like "signedout".
AccountStore::State previewAccount(const QProcessEnvironment &environment, const QDateTime &)
{
    const QString value = environment.value(QStringLiteral("VELMORA_PREVIEW_ACCOUNT")).toLower();
    if (value == QLatin1String("signedout"))
        return AccountStore::State::signedOut();
    if (value == QLatin1String("code"))
        return AccountStore::State::codeSent(sampleAccount().email);
    return AccountStore::State::signedIn(sampleAccount());
}

// Only the exact text "1" counts; "true" or "1 " leaves the calendar off. seed() and
// makeAppState() both ask here, which keeps the calendar setting and the list of events in
// agreement.
bool calendarRequested(const QProcessEnvironment &environment)
{
    return environment.value(QStringLiteral("VELMORA_PREVIEW_CALENDAR")) == QLatin1String("1");
}

QList<CalendarEvent> sampleCalendarEvents(const QDateTime &now)
{
    // The next multiple of 300 s since 1970; a time on a boundary stays.
    const qint64 seconds = now.toSecsSinceEpoch();
    // Rounds up: 1,000 s gives 1000 / 300 + 1 = 4 steps, so 1,200 s, while 900 s stays 900. The
    // origin is therefore never before `now`, and neither is an event placed after it.
    const qint64 rounded = (seconds % 300 == 0) ? seconds : (seconds / 300 + 1) * 300;
    const QDateTime origin = QDateTime::fromSecsSinceEpoch(rounded, QTimeZone::utc());
    // `offset` and `length` are seconds, the offset counted from the shared origin. The first
    // event, with 1500 and 2700, starts 25 minutes after the origin and ends 70 minutes after it.
    const auto event = [&](const char *id, const QString &title, qint64 offset, qint64 length,
                           QList<QString> people, std::optional<QString> app) {
        CalendarEvent e;
        e.id = QString::fromLatin1(id);
        e.title = title;
        e.start = origin.addSecs(offset);
        e.end = e.start.addSecs(length);
        e.calendarTitle = QStringLiteral("Praca");
        e.participants = std::move(people);
        e.callApp = std::move(app);
        return e;
    };
    const QList<QString> team{QStringLiteral("Zofia Lis"), QStringLiteral("Karol Wrona"),
                              QStringLiteral("Irena Sowa"), QStringLiteral("Bartosz Kruk")};
    // The events are in order of start and don't overlap: they cover 1500 to 4200, 7200 to 9000
    // and 14400 to 19800 seconds. They differ in shape on purpose of display: four people with a
    // call app, one person with a call app, and six people with none.
    return {
        event("preview-sprint-review", QStringLiteral("Przegląd sprintu"), 1500, 2700, team,
              QStringLiteral("Meet")),
        event("preview-client-offer", QStringLiteral("Rozmowa z klientem: oferta"), 7200, 1800,
              {QStringLiteral("Lena Czajka")}, QStringLiteral("Zoom")),
        event("preview-q4-planning", QStringLiteral("Planowanie Q4"), 14400, 5400,
              team + QList<QString>{QStringLiteral("Lena Czajka"), QStringLiteral("Michał Gil")},
              std::nullopt),
    };
}

const QList<OpenRouterModel> &openRouterModels()
{
    // Built on the first call and kept for the life of the process, which is what makes returning
    // a reference valid. The first entry has the identifier that seed() selects as the model;
    // change the two together, or the selected model is missing from the cached list.
    static const QList<OpenRouterModel> models{
        {QStringLiteral("openai/gpt-4.1-mini"), QStringLiteral("OpenAI: GPT-4.1 Mini"), 0.0000004,
         0.0000016, 1'047'576, false, std::nullopt, std::nullopt},
        {QStringLiteral("openai/gpt-oss-120b"), QStringLiteral("OpenAI: gpt-oss-120b"), 0.00000009,
         0.00000045, 131'072, true, std::nullopt, std::nullopt},
        {QStringLiteral("google/gemini-2.5-flash-lite"),
         QStringLiteral("Google: Gemini 2.5 Flash Lite"), 0.0000001, 0.0000004, 1'048'576, false,
         std::nullopt, std::nullopt},
        {QStringLiteral("anthropic/claude-haiku-4.5"),
         QStringLiteral("Anthropic: Claude Haiku 4.5"), 0.000001, 0.000005, 200'000, false,
         std::nullopt, std::nullopt},
        {QStringLiteral("mistralai/mistral-small-3.2-24b-instruct"),
         QStringLiteral("Mistral: Mistral Small 3.2 24B"), 0.00000005, 0.0000001, 131'072, false,
         std::nullopt, std::nullopt},
        {QStringLiteral("meta-llama/llama-3.3-70b-instruct"),
         QStringLiteral("Meta: Llama 3.3 70B Instruct"), 0.00000013, 0.0000004, 131'072, false,
         std::nullopt, std::nullopt},
    };
    return models;
}

AIMode customMode()
{
    AIMode mode;
    // A fixed identifier, so the mode is the same one in each run and can't differ between two
    // calls.
    mode.id = QUuid(QStringLiteral("0CA91000-0000-4000-8000-0000000000A1"));
    mode.name = QStringLiteral("Post na LinkedIn");
    mode.symbol = QStringLiteral("text.bubble");
    QString prompt = BuiltInAIModes::newUserModePrompt();
    static const QString placeholder =
        QStringLiteral("describe the result you want here, for example \"a short LinkedIn post\"");
    // QString::replace() leaves the text alone when it finds no match and reports nothing.
    // `placeholder` must therefore repeat the wording in newUserModePrompt() to the letter; if
    // that wording changes, the prompt silently keeps its instruction text.
    prompt.replace(placeholder,
                   QStringLiteral("a short LinkedIn post in a friendly, professional tone"));
    mode.prompt = prompt;
    mode.kind = AIModeKind::rewrite;
    mode.deadlineSeconds = 8;
    return mode;
}

void seed(AppSettings &settings, const QProcessEnvironment &environment, const QDateTime &now)
{
    // Written only when an override is given. Otherwise the setting stays unset in the emptied
    // suite and AppSettings' own default applies.
    if (const auto style = WindowBackgroundStyles::previewOverride())
        settings.setWindowBackground(*style);
    settings.setOnboardingDone(true);
    settings.setMeetingsCalendar(calendarRequested(environment));
    settings.setAiEnabled(true);
    settings.setAiModel(QStringLiteral("openai/gpt-4.1-mini"));
    // The custom mode goes after the built-in ones, so their order is untouched. The active mode
    // is chosen by identifier, not by position, and stays right if the list grows.
    QList<AIMode> modes = BuiltInAIModes::all();
    modes.append(customMode());
    settings.setAiModes(modes);
    settings.setAiActiveModeID(BuiltInAIModes::cleanupID());
    settings.setDashboardRange(14);
    // The list and its time belong together: stamped with `now`, the cache has an age of zero when
    // the preview starts.
    settings.setOpenRouterModelsCache(OpenRouterModelCoding::encodeList(openRouterModels()));
    settings.setOpenRouterModelsCachedAt(now);
}

DictionaryData sampleDictionary()
{
    DictionaryData data;
    data.version = 1;
    data.vocabulary = {
        QStringLiteral("Velmora"),    QStringLiteral("Whisper"),  QStringLiteral("Notion"),
        QStringLiteral("Kubernetes"), QStringLiteral("Figma"),    QStringLiteral("Olaf Rybka"),
        QStringLiteral("PRD"),        QStringLiteral("Supabase"), QStringLiteral("Honcho")};
    // Sets the triggers and the replacement only; the identifier is whatever a new ReplacementRule
    // brings with it. writeSampleFiles() reads that identifier later.
    const auto rule = [](QStringList triggers, const char *replacement) {
        ReplacementRule r;
        r.triggers = std::move(triggers);
        r.replacement = QString::fromUtf8(replacement);
        return r;
    };
    // The order is relied on: writeSampleFiles() takes the rule at index 3, "supa bejs", as the
    // one the learned correction refers to. Insert new rules after it, or move that index too.
    data.replacements = {
        rule({QStringLiteral("welmora"), QStringLiteral("welmura")}, "Velmora"),
        rule({QStringLiteral("pe er de")}, "PRD"),
        rule({QStringLiteral("noszyn")}, "Notion"),
        rule({QStringLiteral("supa bejs")}, "Supabase"),
    };
    // Longer and shorter forms of a sound, such as "yy" and "yyy", are entries of their own.
    data.fillerWords = {QStringLiteral("yyy"), QStringLiteral("yy"),  QStringLiteral("eee"),
                        QStringLiteral("ee"),  QStringLiteral("mmm"), QStringLiteral("hmm"),
                        QStringLiteral("hm"),  QStringLiteral("um"),  QStringLiteral("uh"),
                        QStringLiteral("uhm")};
    return data;
}

LearningData sampleLearning(const QDateTime &now, const QUuid &supabaseRuleID)
{
    LearningData data;
    // One correction that became a dictionary rule and one that has none. The first carries
    // `supabaseRuleID`, which must be the identifier of a rule in the dictionary written beside
    // this data, or the link points nowhere.
    data.learned = {
        {QUuid::createUuid(),
         {QStringLiteral("supa bejs"), QStringLiteral("Supabase")},
         CorrectionSource::edit,
         now.addSecs(-3600),
         supabaseRuleID,
         true,
         0},
        {QUuid::createUuid(),
         {QStringLiteral("honczo"), QStringLiteral("Honcho")},
         CorrectionSource::voice,
         now,
         std::nullopt,
         true,
         0},
    };
    // Runs from the oldest day to today, so the entries are appended in date order. The last
    // number falls by two a day: 8 + 2 * 4 = 16 four days back, then 14, 12, 10 and 8 for today,
    // against a constant 500.
    for (int daysBack = 4; daysBack >= 0; --daysBack)
        data.editStats.append(
            {LearningData::dayKey(now.addSecs(-qint64(daysBack) * 86400)), 500, 8 + 2 * daysBack});
    using O = LearningObservation;
    // `ago` is in seconds before `now`. A reason goes with a skipped outcome; the rule and hint
    // samples below pass none.
    const auto seen = [&](qint64 ago, const char *app, CorrectionSource source, const char *before,
                          const char *after, O::Outcome outcome,
                          std::optional<O::SkipReason> reason) {
        O observation;
        observation.date = now.addSecs(-ago);
        observation.appBundleID = QString::fromLatin1(app);
        observation.source = source;
        observation.before = O::fragment(QString::fromUtf8(before));
        observation.after = O::fragment(QString::fromUtf8(after));
        observation.outcome = outcome;
        observation.reason = reason;
        return observation;
    };
    // Oldest first, from two hours to two minutes ago; keep new entries in that order. The one at
    // 3600 seconds matches the learned "supa bejs" correction above in both text and time.
    data.observations = {
        seen(7200, "code", CorrectionSource::edit, "", "", O::Outcome::skipped,
             O::SkipReason::unreadable),
        seen(5400, "org.mozilla.Thunderbird", CorrectionSource::edit, "piątek", "piątku",
             O::Outcome::skipped, O::SkipReason::ordinaryWords),
        seen(3600, "org.gnome.Notes", CorrectionSource::edit, "supa bejs", "Supabase",
             O::Outcome::rule, std::nullopt),
        seen(900, "org.mozilla.Thunderbird", CorrectionSource::edit, "jutro", "Jutro",
             O::Outcome::skipped, O::SkipReason::sentenceCase),
        seen(120, "org.gnome.TextEditor", CorrectionSource::manual, "może", "morze",
             O::Outcome::hint, std::nullopt),
    };
    return data;
}

QString sampleFolderBase(const QProcessEnvironment &environment)
{
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // The variable alone isn't enough: a path that doesn't exist, or that names a plain file, also
    // leads to the temporary folder.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

namespace {

// A store without its tables: every read and write of the pages fails as a
// broken store's would.
ModelContainer failingContainer()
{
    return std::make_shared<Sql::Connection>(QString(), Sql::Connection::Mode::inMemory);
}

// Turns the returned failure text into an exception, so that writeSampleFiles() can treat a failed
// write and a failed folder in one handler.
void writeJson(const QString &path, const QJsonObject &object)
{
    if (const auto failure =
            writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Indented)))
        throw std::runtime_error(failure->toStdString());
}

} // namespace

std::optional<QString> writeSampleFiles(const QString &base, const QDateTime &now)
{
    try {
        const DictionaryData dictionary = sampleDictionary();
        // Both files must come from this one dictionary object, because the learning data stores
        // the identifier of a rule in it. QList::at() doesn't throw on a bad index, so the handler
        // below wouldn't catch a list with fewer than four rules.
        const LearningData learning = sampleLearning(now, dictionary.replacements.at(3).id);
        const QString folder = makeFreshFolder(base, QString::fromLatin1(folderPrefix));
        writeJson(folder + QStringLiteral("/dictionary.json"), dictionary.toJson());
        writeJson(folder + QStringLiteral("/learning.json"), learning.toJson());
        return folder;
    } catch (const std::exception &error) {
        qCCritical(Log::data(), "Design preview: dictionary write failed: %s", error.what());
        // Not fatal: makeAppState() carries on with paths that can't be created and the stores
        // start empty.
        return std::nullopt;
    }
}

std::unique_ptr<State> makeAppState(std::shared_ptr<UserDefaults> suite,
                                    const QProcessEnvironment &environment)
{
    auto state = std::make_unique<State>();
    state->suite = std::move(suite);
    state->settings = std::make_unique<AppSettings>(state->suite);
    // One reading of the clock for the settings, the account and the sample files, so that their
    // times fit together.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    seed(*state->settings, environment, now);

    AppStateOverrides overrides;
    try {
        // "fail" and "temporary" are values of the same variable, so they exclude each other. With
        // "temporary" the store is the ordinary memory store and works; only the flag below marks
        // it as a fall-back.
        overrides.modelContainer = storeFailureRequested(environment)
                                       ? failingContainer()
                                       : Store::makeInMemoryContainer();
        overrides.modelContainerIsFallback = temporaryStoreRequested(environment);
    } catch (const std::exception &error) {
        // Ends the process, so the code below can count on a container being set.
        qFatal("Design preview: in-memory store failed: %s", error.what());
    }
    overrides.keyStore = makeKeyStore();
    overrides.pinnedAccount = previewAccount(environment, now);
    // Has to come before the data directory is pinned and before the paths below are built, since
    // both use the folder it returns.
    state->sampleFolder = writeSampleFiles(sampleFolderBase(environment), now);
    // Recordings, note audio and meeting tracks are looked for (and
    // written) there, never in the user's data folder.
    state->sampleFolderIsDataFolder =
        state->sampleFolder && AppPaths::pinDataDirectory(*state->sampleFolder);
    // A milder case than having no folder: the dictionary, autostart and lid paths still lie in
    // the sample folder, and only the audio is given up.
    if (state->sampleFolder && !state->sampleFolderIsDataFolder)
        qCWarning(Log::data(), "Design preview: the data folder was fixed before, no sample audio");
    // Without the folder the stores start empty; the paths below can never
    // be created, so nothing is written anywhere else in their place.
    const QString folder =
        state->sampleFolder.value_or(QStringLiteral("/dev/null/velmora-design-preview"));
    overrides.dictionaryURL = folder + QStringLiteral("/dictionary.json");
    overrides.autostartFolder = folder + QStringLiteral("/autostart");
    // A lid of its own: open unless a step closes it.
    overrides.lidWatch = LidWatchOptions{folder + QStringLiteral("/lid"), 50};
    // Follows the layout of /proc/acpi/button/lid on Linux, where a lid has a folder of its own
    // with a `state` file in it. Skipped without a sample folder, and a failed write only costs a
    // warning.
    if (state->sampleFolder && QDir().mkpath(folder + QStringLiteral("/lid/LID0"))) {
        QFile lid(folder + QStringLiteral("/lid/LID0/state"));
        if (!lid.open(QIODevice::WriteOnly) || lid.write("state:      open\n") < 0)
            qCWarning(Log::data(), "Design preview: the lid file could not be written");
    }
    // The same suite the settings use, so whatever is stored through it is emptied at the next
    // start as well.
    overrides.systemMuteDefaults = state->suite;
    overrides.pinnedModelStatus = LocalModelStore::Status::ready();
    overrides.pinnedAccessibilityTrust = true;
    overrides.calendarEvents = calendarRequested(environment)
                                   ? sampleCalendarEvents(QDateTime::currentDateTimeUtc())
                                   : QList<CalendarEvent>{};
    overrides.isDesignPreview = true;
    // Last, once the overrides are complete, because they are moved away here. The settings are
    // passed by reference; they live on the heap behind State's pointer, so their address holds
    // when `state` is returned.
    state->appState = std::make_unique<AppState>(*state->settings, std::move(overrides));
    return state;
}

// Prefers the first enhanced record whose mode isn't the cleanup one, and falls back to the first
// enhanced record. For a plain record, a cleanup one and a LinkedIn post the result is the third;
// without the post it is the second; with plain records alone, or an empty list, there is none.
std::optional<QUuid> historyRowToExpand(const QList<DictationRecord> &records)
{
    const QString cleanup = BuiltInAIModes::cleanup().name;
    std::optional<QUuid> first;
    for (const DictationRecord &record : records) {
        if (!record.enhancedText)
            continue;
        if (!first)
            first = record.id;
        // The comparison is by name, since the record holds the mode's name. An enhanced record
        // without a mode can only be the fall-back.
        if (record.enhancementMode && *record.enhancementMode != cleanup)
            return record.id;
    }
    return first;
}

// Ignores case, so "Ask" works too. An unset or unknown value gives nothing, which leaves the
// choice of tab to the caller.
std::optional<MeetingTab> meetingTab(const QProcessEnvironment &environment)
{
    const QString value = environment.value(QStringLiteral("VELMORA_PREVIEW_TAB")).toLower();
    if (value == QLatin1String("notes"))
        return MeetingTab::notes;
    if (value == QLatin1String("transcript"))
        return MeetingTab::transcript;
    if (value == QLatin1String("ai"))
        return MeetingTab::aiNotes;
    if (value == QLatin1String("ask"))
        return MeetingTab::ask;
    return std::nullopt;
}

std::optional<QString> meetingQuery(const QProcessEnvironment &environment)
{
    const QString value = environment.value(QStringLiteral("VELMORA_PREVIEW_QUERY"));
    if (value.trimmed().isEmpty())
        return std::nullopt;
    // Trimming serves only the test for a blank value. The query itself goes out as given, so "
    // budget " keeps its spaces.
    return value;
}

std::optional<AudioCheckOutcome> audioCheckOutcome(const QProcessEnvironment &environment)
{
    using K = AudioCheckOutcome::Kind;
    const QString value =
        environment.value(QStringLiteral("VELMORA_PREVIEW_AUDIO_CHECK")).toLower();
    if (value == QLatin1String("works"))
        return AudioCheckOutcome{K::works, {}};
    if (value == QLatin1String("noaccess"))
        return AudioCheckOutcome{K::noAccess, {}};
    if (value == QLatin1String("nothing"))
        return AudioCheckOutcome{K::nothingPlaying, {}};
    // The one outcome with a message. It is taken from MeetingAudioError, so the preview shows the
    // wording of that type and not a copy that could drift from it.
    if (value == QLatin1String("failed"))
        return AudioCheckOutcome{K::failed, MeetingAudioError::tap(-1).description()};
    return std::nullopt;
}

namespace {

// Compares without trimming or lowering, so "Empty" doesn't match "empty". An unset variable reads
// as an empty string and matches none of the values passed below.
bool isExactly(const QProcessEnvironment &environment, const char *name, const char *value)
{
    return environment.value(QString::fromLatin1(name)) == QLatin1String(value);
}

} // namespace

bool hitRequested(const QProcessEnvironment &environment)
{
    return isExactly(environment, "VELMORA_PREVIEW_HIT", "1");
}

bool libraryAskRequested(const QProcessEnvironment &environment)
{
    return isExactly(environment, "VELMORA_PREVIEW_ASK_ALL", "1");
}

bool titleEditRequested(const QProcessEnvironment &environment)
{
    return isExactly(environment, "VELMORA_PREVIEW_TITLE_EDIT", "1");
}

bool emptyHistoryRequested(const QProcessEnvironment &environment)
{
    return isExactly(environment, "VELMORA_PREVIEW_HISTORY", "empty");
}

bool storeFailureRequested(const QProcessEnvironment &environment)
{
    return isExactly(environment, "VELMORA_PREVIEW_STORE", "fail");
}

bool temporaryStoreRequested(const QProcessEnvironment &environment)
{
    return isExactly(environment, "VELMORA_PREVIEW_STORE", "temporary");
}

std::optional<double> scrollFraction(const QProcessEnvironment &environment)
{
    if (!environment.contains(QStringLiteral("VELMORA_PREVIEW_SCROLL")))
        return std::nullopt;
    const QByteArray text = environment.value(QStringLiteral("VELMORA_PREVIEW_SCROLL")).toLatin1();
    // The empty test must come first, since front() needs at least one byte. The cast is needed
    // because std::isspace() is undefined for negative values, which a plain char above 127 can
    // be.
    if (text.isEmpty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    // The whole text, in any locale.
    double value = 0;
    // std::from_chars() takes a point as the decimal sign whatever the locale: "0.5" is read
    // whole, while "0,5" stops at the comma and is turned down below.
    const auto [end, error] =
        std::from_chars(text.constData(), text.constData() + text.size(), value);
    // Comparing `end` rejects trailing text such as "0.5x". The finite test is for "nan" and
    // "inf", which std::from_chars() accepts; std::clamp() would let a NaN through.
    if (error != std::errc() || end != text.constData() + text.size() || !std::isfinite(value))
        return std::nullopt;
    // Out-of-range numbers are moved to the nearer end and not refused: "1.7" gives 1 and "-0.2"
    // gives 0.
    return std::clamp(value, 0.0, 1.0);
}

} // namespace DesignPreviewData
