#pragma once

#include "Data/NoteRecord.h"
#include "Enhancement/AIMode.h"
#include "Notes/NoteDraft.h"
#include "Transcription/FileTranscriptionQueue.h"
#include "UI/Main/InlineStatus.h"
#include "UI/PendingReads.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Database;
class GlassButton;
class GlassLabel;
class GlassPanel;
class MeetingSearchIndex;
class NoteActions;
class NoteDetailView;
class NoteListView;
class QBoxLayout;
#include "UI/Main/ConfirmAlert.h"
class RecorderCoordinator;
class StatsTicker;
class ToolSearchField;
class ToolStatusLine;

// What the notes page works with; every reference outlives the page.
struct NotesServices
{
    Database &database;
    // Null: the store's own search serves.
    MeetingSearchIndex *index;
    NoteActions &actions;
    FileTranscriptionQueue &imports;
    // Raised after every note change made outside the page.
    StatsTicker &notesTicker;
    RecorderCoordinator &dictation;
    std::function<QMetaObject::Connection(QObject *context, std::function<void()>)> watchPhase;
    QList<AIMode> aiModes;
    // The note another part of the program asks to open, once.
    std::function<std::optional<QUuid>()> pendingNote;
    std::function<void()> clearPendingNote;
    std::function<QMetaObject::Connection(QObject *context, std::function<void()>)>
        watchPendingNote;
    // The text of the voice-note shortcut.
    QString noteChord;
    // The open dialog: the chosen files, none when cancelled.
    std::function<QCoro::Task<QStringList>(QWidget *)> chooseFiles;
    std::function<QString(const QString &)> audioPath;
    NoteDraft::Sleep sleep;
    // What a failed load offers beside reading again.
    std::function<void()> openDataFolder;
    // The store could not be opened: this session's notes are not kept.
    bool storeTemporary = false;
};

// The notes page: the notes newest first, searched through the index with
// the store as fall-back, the selected one beside (or, when narrow, below)
// the list; new notes, imported recordings and deletions.
class NotesView : public QWidget
{
    Q_OBJECT

public:
    enum class State { blank, empty, columns };
    static constexpr int stackedBelow = 760;
    // Stacked, the list is as tall as the detail below leaves it room for,
    // in whole rows: from two to its full height of four.
    static constexpr int stackedListMinimum = 141;
    static constexpr int stackedListMaximum = 271;
    static constexpr int fetchLimit = 200;

    explicit NotesView(NotesServices services, QWidget *parent = nullptr);
    ~NotesView() override;

    State state() const;
    const QList<NoteRecord> &notes() const { return m_notes; }
    const std::optional<QUuid> &selection() const { return m_selection; }
    bool isStacked() const { return m_stacked; }
    bool isDropTargeted() const { return m_dropTargeted; }
    // Loads that ran to their end.
    int loads() const { return m_loads; }

    void setQuery(const QString &query);
    void select(std::optional<QUuid> id);
    void createNote();
    void chooseFiles();
    // Asks first; a confirmed deletion goes through the note actions.
    void confirmDelete(const NoteRecord &note);
    void deleteNote(const NoteRecord &note);
    void takePendingNote();

    // The line under the header: a failed deletion, else the import queue.
    static std::optional<InlineStatus>
    importStatus(const QList<FileTranscriptionQueue::Item> &items, const QStringList &rejected,
                 bool processing);
    static QString deleteMessage(const NoteRecord &note);

    ToolSearchField *searchField() const { return m_search; }
    NoteListView *list() const { return m_list; }
    // Null without a selection.
    NoteDetailView *detail() const { return m_detail; }
    QWidget *emptyState() const { return m_empty; }
    QWidget *noResults() const { return m_noResults; }
    GlassLabel *noResultsText() const { return m_noResultsText; }
    // The last load failed: its notice stands where the rows would.
    bool lastLoadFailed() const { return m_loadFailed; }
    QWidget *failureNotice() const { return m_failure; }
    ToolStatusLine *statusLine() const { return m_status; }
    GlassButton *hideStatusButton() const { return m_hideStatus; }
    ConfirmSheet *deleteAlert() const { return m_alert; }
    QWidget *columnsArea() const { return m_columnsArea; }

    // The design preview: a drag hovering, import lines, a failed deletion.
    void showDropTarget(bool targeted);
    void showSample(const std::optional<InlineStatus> &status);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEmptyState();
    QWidget *buildColumns();
    GlassButton *newNoteButton(QWidget *parent);
    GlassButton *importButton(QWidget *parent);
    void reload();
    QCoro::Task<> load(quint64 generation, QString query);
    void render();
    void renderStatus();
    void renderDetail();
    void arrange(bool stacked);
    void fitStackedList();
    QCoro::Task<> create(NoteRecord note);
    QCoro::Task<> choose();
    static QCoro::Task<> deleteTask(QPointer<NotesView> view, NoteActions *actions, QUuid id,
                                    std::optional<QUuid> neighbour);

    NotesServices m_services;
    QString m_query;
    QList<NoteRecord> m_notes;
    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_closing = false;
    std::optional<QUuid> m_selection;
    // A note just made with "Nowa notatka": its editor takes the cursor.
    std::optional<QUuid> m_created;
    // The selected note while its deletion runs.
    std::optional<QUuid> m_deletingSelected;
    std::optional<QString> m_deleteError;
    std::optional<InlineStatus> m_sampleStatus;
    bool m_stacked = false;
    bool m_dropTargeted = false;
    quint64 m_generation = 0;
    PendingReads *m_reads = new PendingReads(this);
    int m_loads = 0;

    QWidget *m_empty;
    QWidget *m_columns;
    ToolSearchField *m_search = nullptr;
    QWidget *m_statusRow = nullptr;
    ToolStatusLine *m_status = nullptr;
    GlassButton *m_hideStatus = nullptr;
    QWidget *m_columnsArea = nullptr;
    QBoxLayout *m_columnsLayout = nullptr;
    NoteListView *m_list = nullptr;
    QWidget *m_detailSlot = nullptr;
    NoteDetailView *m_detail = nullptr;
    GlassPanel *m_noSelection = nullptr;
    QWidget *m_noResults = nullptr;
    GlassLabel *m_noResultsText = nullptr;
    QWidget *m_failure = nullptr;
    QPointer<ConfirmSheet> m_alert;
};
