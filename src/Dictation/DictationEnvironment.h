#pragma once

#include "Audio/AudioCapturing.h"
#include "Audio/SoundCue.h"
#include "Audio/SystemMuting.h"
#include "Data/DictationRecord.h"
#include "Data/NoteRecord.h"
#include "Dictation/ToastPresenting.h"
#include "Enhancement/TextEnhancing.h"
#include "Learning/LearningPromptContext.h"
#include "Output/TextDelivering.h"
#include "Text/SpellingDetector.h"
#include "Transcription/LivePreviewing.h"
#include "Transcription/TranscriptionRouting.h"

#include <QCoroTask>
#include <QUuid>
#include <functional>

class AppSettings;
class DictionaryStore;

// The learning engine as dictation uses it.
class CorrectionLearning
{
public:
    virtual ~CorrectionLearning() = default;
    virtual bool isEnabled() const = 0;
    // A watched edit of a paste ended (also unchanged), or a dictation
    // replaced words of the previous paste that the user had selected.
    virtual void learn(const QString &delivered, const QString &corrected,
                       const std::optional<QString> &appBundleID) = 0;
    // The field a paste went to cannot be read.
    virtual void noteUnreadable(const std::optional<QString> &appBundleID) = 0;
    virtual void learn(const QList<SpellingDetector::Spelled> &spelled) = 0;
    virtual LearningPromptContext promptContext() const = 0;
};

// Follows the user's edit of a pasted text.
class PasteWatching
{
public:
    virtual ~PasteWatching() = default;
    virtual void prepare() = 0;
    virtual QCoro::Task<> willPaste() = 0;
    virtual void didPaste(const QString &text) = 0;
    virtual void flush() = 0;
};

// The floating recorder.
class RecorderWidgetPresenting
{
public:
    virtual ~RecorderWidgetPresenting() = default;
    virtual bool isVisible() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// Everything the dictation controller talks to during a take. The shell
// builds it once; every member outlives the controller.
struct DictationEnvironment
{
    AppSettings *settings = nullptr;
    // The input to record from (its unique id), nothing when none is usable.
    std::function<std::optional<QString>()> resolveInput;
    std::function<bool()> isLidClosed;
    AudioCapturing *capture = nullptr;
    SoundPlaying *sounds = nullptr;
    SystemMuting *systemMute = nullptr;
    TranscriptionRouting *router = nullptr;
    LivePreviewing *livePreview = nullptr;
    TextEnhancing *enhancer = nullptr;
    DictionaryStore *dictionary = nullptr;
    CorrectionLearning *learning = nullptr;
    PasteWatching *pasteWatcher = nullptr;
    TextDelivering *output = nullptr;
    RecorderWidgetPresenting *widget = nullptr;
    ToastPresenting *toasts = nullptr;
    // The store's operations, each run on its executor; they throw on failure.
    std::function<QCoro::Task<>(DictationRecord)> saveRecord;
    std::function<QCoro::Task<>(NoteRecord)> createNote;
    // Edits a stored note; nothing when there is no such note.
    std::function<QCoro::Task<std::optional<NoteRecord>>(QUuid, std::function<void(NoteRecord &)>)>
        modifyNote;
    bool persistsHistory = true;

    std::function<bool()> isLocalModelInstalled;
    std::function<bool()> isLocalModelReady;
    // Starts handing a recording take's samples to the speech engine that
    // will transcribe it, so that part of its work is done by the take's
    // end; nothing when that engine does all its work then. Destroying the
    // result stops it. May be empty.
    std::function<std::unique_ptr<QObject>(std::shared_ptr<SampleBuffer>)> prepareTake;
    std::function<QCoro::Task<bool>()> requestMicrophone;
    // Free bytes in the data folder, nothing when unknown.
    std::function<std::optional<qint64>()> availableDiskBytes;
    std::function<void(bool)> setEscapeArmed;
    std::function<void()> didSave;
    std::function<void()> openModels;
    std::function<void()> openAccessibilitySettings;
    std::function<void()> openMicrophoneSettings;
    std::function<void(QUuid)> openNote;
    std::function<void(QUuid)> noteSaved;
    // The spell checker's test of one word (a spelled take is checked against it).
    std::function<bool(const QString &)> isRealWord;
    // Seconds of the monotonic clock, and the wall clock for warnings.
    std::function<double()> uptime;
    std::function<QDateTime()> now;
    // Where a take's audio goes, and where a voice note keeps it.
    std::function<QString(QUuid)> recordingPath;
    std::function<QString(QUuid)> noteAudioPath;
};
