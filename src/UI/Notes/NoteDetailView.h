#pragma once

#include "Data/NoteRecord.h"
#include "Dictation/DictationPhase.h"
#include "Enhancement/AIMode.h"
#include "Notes/NoteDraft.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/PendingReads.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AudioPlayerView;
class Database;
class GlassButton;
class GlassLabel;
class HistoryReprocessMenu;
class NoteActions;
class QLineEdit;
class QPlainTextEdit;
class RecorderCoordinator;
class ToolIconButton;
class ToolSpinner;
class ToolStatusLine;

// What the note detail works with; every reference outlives the view.
struct NoteDetailServices
{
    Database &database;
    NoteActions &actions;
    // The application's dictation; `watchPhase` calls back on every change
    // of its phase while `context` lives.
    RecorderCoordinator &dictation;
    std::function<QMetaObject::Connection(QObject *context, std::function<void()>)> watchPhase;
    QList<AIMode> aiModes;
    // The path of a stored audio file name.
    std::function<QString(const QString &)> audioPath;
    // After every stored edit, with the stored record.
    std::function<void(const NoteRecord &)> onSaved;
    // The user asks to delete the note; the page confirms.
    std::function<void(const NoteRecord &)> onDelete;
    // The draft's wait (tests pass a clock of their own).
    NoteDraft::Sleep sleep;
};

// One note, ready to read and edit: title and date, the player of its
// recording, a failed transcription with its retry, the body, and the
// actions (dictate more, rewrite by AI, restore, delete). Edits go through
// a draft that saves itself; every action stores the draft first. The
// page builds one view per selected note.
class NoteDetailView : public GlassPanel
{
    Q_OBJECT

public:
    NoteDetailView(QUuid noteID, int reloadToken, NoteDetailServices services,
                   QWidget *parent = nullptr);
    // Stores the draft and lets the note actions decide whether the note stays.
    ~NoteDetailView() override;

    const QUuid &noteID() const { return m_noteID; }
    // A new token reloads the note.
    void setReloadToken(int token);
    // Puts the cursor in the editor as soon as the note is shown.
    void focusEditorWhenShown();

    const std::optional<NoteRecord> &note() const { return m_note; }
    const std::shared_ptr<NoteDraft> &draft() const { return m_draft; }
    bool isRunningAI() const { return m_isRunningAI; }
    bool isRetrying() const { return m_isRetrying; }
    const std::optional<QString> &actionError() const { return m_actionError; }
    bool isDictatingHere() const;
    bool isBusy() const;
    // True once a load has ended (found or not).
    bool hasLoaded() const { return m_loads > 0; }
    int loads() const { return m_loads; }

    QWidget *content() const { return m_content; }
    QLineEdit *titleField() const { return m_title; }
    GlassLabel *dateLabel() const { return m_date; }
    AudioPlayerView *player() const { return m_player; }
    QWidget *transcriptErrorRow() const { return m_errorRow; }
    ToolStatusLine *transcriptErrorLine() const { return m_errorLine; }
    GlassButton *retryButton() const { return m_retry; }
    QWidget *editorSurface() const { return m_editorSurface; }
    QPlainTextEdit *editor() const { return m_editor; }
    // "Dyktuj", or "Zakończ dyktowanie" while dictating here.
    GlassButton *dictateButton() const;
    HistoryReprocessMenu *aiMenu() const { return m_menu; }
    GlassButton *restoreButton() const { return m_restore; }
    ToolIconButton *deleteButton() const { return m_delete; }
    ToolStatusLine *actionErrorLine() const { return m_actionErrorLine; }

    void runAI(const AIMode &mode);
    void restore();
    void retry();
    void toggleDictation();

    // The design preview: a running rewrite or a take into this note.
    void showRunningAI() { setRunningAI(true); }
    void showDictating(bool dictating);

protected:
    // A file dragged over the title or the body is left to the page, which
    // imports it, instead of being pasted there as its path.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildContent();
    QCoro::Task<> load(quint64 generation);
    std::shared_ptr<NoteDraft> makeDraft(const NoteRecord &record);
    void refresh();
    void showDraft();
    void setRunningAI(bool running);
    void phaseChanged();

    // Tasks of the buttons and the leaving step: they outlive the view and
    // write its state only while it lives.
    static QCoro::Task<bool> save(Database *database,
                                  std::function<void(const NoteRecord &)> onSaved,
                                  NoteDraft::Change change);
    static QCoro::Task<> runAITask(QPointer<NoteDetailView> view, std::shared_ptr<NoteDraft> draft,
                                   NoteActions *actions, QUuid id, AIMode mode);
    static QCoro::Task<> restoreTask(std::shared_ptr<NoteDraft> draft, NoteActions *actions,
                                     QUuid id);
    static QCoro::Task<> retryTask(QPointer<NoteDetailView> view, std::shared_ptr<NoteDraft> draft,
                                   NoteActions *actions, QUuid id);
    static QCoro::Task<> dictateTask(std::shared_ptr<NoteDraft> draft,
                                     RecorderCoordinator *dictation, QUuid id);
    static QCoro::Task<> leaveTask(std::shared_ptr<NoteDraft> draft, NoteActions *actions, QUuid id,
                                   bool keepForDictation);

    const QUuid m_noteID;
    int m_reloadToken;
    NoteDetailServices m_services;
    std::optional<NoteRecord> m_note;
    std::shared_ptr<NoteDraft> m_draft;
    bool m_isRunningAI = false;
    bool m_isRetrying = false;
    bool m_focusWhenShown = false;
    std::optional<QString> m_actionError;
    std::optional<QUuid> m_dictatingInto;
    // The preview's stand-in for a take into this note.
    bool m_previewDictating = false;
    DictationPhase m_lastPhase = DictationPhase::idle;
    quint64 m_generation = 0;
    PendingReads *m_reads = new PendingReads(this);
    int m_loads = 0;

    QWidget *m_content = nullptr;
    QLineEdit *m_title = nullptr;
    GlassLabel *m_date = nullptr;
    QWidget *m_playerSlot = nullptr;
    AudioPlayerView *m_player = nullptr;
    QWidget *m_errorRow = nullptr;
    ToolStatusLine *m_errorLine = nullptr;
    GlassButton *m_retry = nullptr;
    ToolSpinner *m_retrySpinner = nullptr;
    QWidget *m_editorSurface = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    GlassButton *m_dictate = nullptr;
    GlassButton *m_stopDictation = nullptr;
    HistoryReprocessMenu *m_menu = nullptr;
    GlassButton *m_restore = nullptr;
    ToolIconButton *m_delete = nullptr;
    ToolStatusLine *m_actionErrorLine = nullptr;
};
