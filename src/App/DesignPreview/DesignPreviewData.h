#pragma once

#include "Account/AccountStore.h"
#include "Data/DictationRecord.h"
#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Data/NoteRecord.h"
#include "Enhancement/AIMode.h"
#include "Enhancement/OpenRouterModel.h"
#include "Learning/LearningData.h"
#include "Meetings/AI/LibraryAnswer.h"
#include "Meetings/Calendar/CalendarEvent.h"
#include "Text/DictionaryData.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QTimeZone>

#include <memory>
#include <optional>

class AppSettings;
class AppState;
class Database;
class KeyStore;
class UserDefaults;

// The design preview's isolated state, its sample data and the choices that
// screens read from the environment while the state is a design preview.
// Main thread only.
namespace DesignPreviewData {

inline constexpr const char *suiteName = "com.velmora.app.design-preview";
inline constexpr const char *folderPrefix = "velmora-design-preview";
// Shaped like a router key, plainly not one.
inline constexpr const char *placeholderKey = "sk-or-v1-preview-not-a-real-key-00";

// Everything a preview run owns, destroyed in reverse order; the sample
// folder goes with it.
struct State
{
    std::shared_ptr<UserDefaults> suite;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<AppState> appState;
    // The fresh folder of the sample files, when it could be made.
    std::optional<QString> sampleFolder;
    // Whether that folder is the process's data folder, so that the
    // samples' audio may be written there (see populate()).
    bool sampleFolderIsDataFolder = false;
    ~State();
};

// The preview's own settings suite, emptied: nothing survives a run. Fatal
// when the suite cannot be opened.
std::shared_ptr<UserDefaults> openSuite();

// The whole preview state: seeded settings on `suite`, a memory-only store
// (one that fails every read and write with VELMORA_PREVIEW_STORE=fail, or
// the fall-back for one that could not be opened with =temporary), the
// key store, the account and calendar of the environment, the readiness
// states pinned to ready, the sample dictionary and learning files, and the
// autostart entry's folder inside the sample folder. The sample folder
// becomes the process's data folder unless that was fixed before.
std::unique_ptr<State> makeAppState(std::shared_ptr<UserDefaults> suite,
                                    const QProcessEnvironment &environment);

// Writes the preview's settings into `settings`.
void seed(AppSettings &settings, const QProcessEnvironment &environment, const QDateTime &now);

// Reads from memory only and writes to memory only; holds the placeholder
// router key. The desktop's secret store is never reached.
std::shared_ptr<KeyStore> makeKeyStore();

AccountStore::State previewAccount(const QProcessEnvironment &environment, const QDateTime &now);
AccountInfo sampleAccount();
QList<CalendarEvent> sampleCalendarEvents(const QDateTime &now);
bool calendarRequested(const QProcessEnvironment &environment);
const QList<OpenRouterModel> &openRouterModels();
AIMode customMode();

// The sample files. `base` is where the fresh folder goes: $XDG_RUNTIME_DIR
// when set, else the temporary folder.
QString sampleFolderBase(const QProcessEnvironment &environment);
DictionaryData sampleDictionary();
LearningData sampleLearning(const QDateTime &now, const QUuid &supabaseRuleID);
// Creates a new folder of its own (0700, never an existing one) in `base`
// and writes "dictionary.json" and "learning.json" into it; returns the
// folder, or nothing after logging the failure.
std::optional<QString> writeSampleFiles(const QString &base, const QDateTime &now);

// The choices screens read in a preview.
enum class MeetingTab { notes, transcript, aiNotes, ask };
struct AudioCheckOutcome
{
    enum class Kind { works, noAccess, nothingPlaying, failed };
    Kind kind = Kind::works;
    QString message;
    bool operator==(const AudioCheckOutcome &) const = default;
};
std::optional<QUuid> historyRowToExpand(const QList<DictationRecord> &records);
std::optional<MeetingTab> meetingTab(const QProcessEnvironment &environment);
std::optional<QString> meetingQuery(const QProcessEnvironment &environment);
std::optional<AudioCheckOutcome> audioCheckOutcome(const QProcessEnvironment &environment);
std::optional<double> scrollFraction(const QProcessEnvironment &environment);
// Each exactly "1": the meetings page opens the first hit of its first
// meeting (VELMORA_PREVIEW_HIT), the questions across meetings with their
// sample answers (VELMORA_PREVIEW_ASK_ALL), the meeting detail with its
// title editor active (VELMORA_PREVIEW_TITLE_EDIT).
bool hitRequested(const QProcessEnvironment &environment);
bool libraryAskRequested(const QProcessEnvironment &environment);
bool titleEditRequested(const QProcessEnvironment &environment);
// VELMORA_PREVIEW_HISTORY exactly "empty": no sample dictations.
bool emptyHistoryRequested(const QProcessEnvironment &environment);
// VELMORA_PREVIEW_STORE exactly "fail": the store fails every call.
bool storeFailureRequested(const QProcessEnvironment &environment);
// VELMORA_PREVIEW_STORE exactly "temporary": the memory store stands in for
// one that could not be opened.
bool temporaryStoreRequested(const QProcessEnvironment &environment);

// The sample history, meetings and notes; identical for one `now` and zone
// apart from identifiers.
struct SampleMeeting
{
    MeetingRecord meeting;
    QList<MeetingSegmentRecord> segments;
};
QList<DictationRecord> sampleRecords(const QDateTime &now, const QTimeZone &zone);
QList<SampleMeeting> sampleMeetings(const QDateTime &now, const QTimeZone &zone);
QList<NoteRecord> sampleNotes(const QDateTime &now);
QList<LibraryAnswer> sampleLibraryAnswers(const QList<MeetingRecord> &meetings);

// How long each of the first meeting's two sample tracks lasts.
inline constexpr double meetingTrackSeconds = 32;
// Writes a speech-like tone where the data folder keeps it: each
// dictation's recording (named after its identifier, as long as its
// duration says), each note's audio file and the first meeting's two
// tracks (its opening, each side sounding in its own segments). A file that
// cannot be written is logged and its name cleared. With `cacheFolder`, each
// tone is made once there and copied from it on later calls.
void writeSampleAudio(QList<DictationRecord> &records, QList<SampleMeeting> &meetings,
                      QList<NoteRecord> &notes, const QString &cacheFolder = {});

// Stores every sample into `database`, logging and skipping failures; with
// `withAudio` (only when the sample folder is the data folder) their audio
// is written first, from the tones VELMORA_PREVIEW_AUDIO_CACHE keeps.
QCoro::Task<void> populate(Database &database, QDateTime now, QProcessEnvironment environment,
                           bool withAudio = false);

} // namespace DesignPreviewData
