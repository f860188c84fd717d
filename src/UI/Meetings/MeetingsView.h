#pragma once

#include "UI/Meetings/MeetingDetailPane.h"
#include "UI/Meetings/MeetingsPageModel.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class GlassButton;
class GlassLabel;
class MeetingCalendar;
class MeetingListView;
class MeetingRecordButton;
class NoteMatchesStrip;
class QBoxLayout;
class QScrollArea;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;
class ToolNoticePanel;
class ToolIconButton;
class ToolSearchField;
struct PageContext;

struct MeetingsPageServices
{
    MeetingsPageModel::Sources model;
    AppSettings &settings;
    MeetingCalendar &calendar;
    // Builds the detail column's pane; empty: the column shows its hint.
    MeetingDetailFactory makeDetail;
    std::function<void(const QString &)> copy;
    std::function<void()> openModels;
    std::function<void(QUuid)> openNote;
    std::function<void()> openCalendarSettings;
    // Opens the questions across all meetings over `parent`'s window with the
    // page's citation action; empty: no ask-all button.
    std::function<void(QWidget *parent,
                       std::function<void(QUuid, std::optional<double>)> openCitation)>
        askAll;
    // Calls `changed` (within `context`'s life) when a notes, question or
    // transcript run finishes.
    std::function<void(QObject *context, std::function<void()> changed)> watchRuns;
    // The design preview's choices.
    std::optional<QString> previewQuery;
    std::optional<MeetingDetailTab> previewTab;
    bool previewHit = false;
    bool previewTitleEdit = false;
};

// The "Spotkania" page: nothing until the first load, then the empty state
// or the header, calendar card, upcoming events, note matches and the list
// beside (or above) the selected meeting's detail. Stacked in a short page,
// the list and the detail take the page in turn (the list toggle switches),
// and the calendar cards fold away while the detail shows.
class MeetingsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int stackedBelow = 760;
    static constexpr int compactBelow = 640;
    static constexpr int listWidth = 300;
    static constexpr int searchWidth = 360;
    static constexpr int searchMinimumWidth = 160;

    enum class Face { blank, empty, populated };

    MeetingsView(const PageContext &context, MeetingsPageServices services,
                 QWidget *parent = nullptr);
    ~MeetingsView() override;

    // The list sits above the detail below 760 pt of width (0: not measured).
    static bool stacks(int columnsWidth) { return columnsWidth > 0 && columnsWidth < stackedBelow; }
    // Stacked, the list and the detail take turns below 640 pt of the
    // page's height (0: not measured).
    static bool compacts(int columnsWidth, int pageHeight)
    {
        return stacks(columnsWidth) && pageHeight > 0 && pageHeight < compactBelow;
    }
    // The stacked list's height for the page's rows, four at most or all.
    static int stackedListHeight(const QList<MeetingRecord> &meetings,
                                 const QHash<QUuid, int> &lineCounts, qsizetype rows = 4);
    // The no-results panel's texts for a query (as typed).
    static std::pair<QString, QString> noResultsTexts(const QString &query, bool notesMatch);

    MeetingsPageModel &model() const { return *m_model; }
    Face face() const;
    ToolSearchField *searchField() const { return m_search; }
    MeetingListView *list() const { return m_list; }
    QWidget *detailColumn() const;
    MeetingDetailPane *detailPane() const { return m_pane; }
    MeetingRecordButton *recordButton() const { return m_record; }
    ToolIconButton *listToggle() const { return m_listToggle; }
    QWidget *noResultsPanel() const { return m_noResults; }
    QString countText() const;
    QString startFailureText() const;
    QWidget *calendarCard() const { return m_calendarCard; }
    QWidget *upcomingStrip() const { return m_upcoming; }
    NoteMatchesStrip *noteMatches() const { return m_notes; }
    QWidget *emptyState() const { return m_empty; }
    bool isListShown() const;
    bool isStacked() const;
    bool isCompact() const { return m_compact; }
    // Asks before deleting, as the detail's buttons do.
    void askToDelete(QUuid id);
    void askToDeleteAudio(QUuid id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPopulated();
    void refresh();
    void refreshHeader();
    void refreshListToggle();
    // In the compact page: whether the list takes it rather than the detail.
    bool showsCompactList() const;
    void showCompactList(bool shows);
    void refreshCalendarAndUpcoming();
    void refreshColumns();
    void fitStackedList();
    void fitPage();
    void showDetail(QWidget *shown);
    void refreshDetail();
    void applyPreviewHit();
    QWidget *buildCalendarCard();
    QList<CalendarEvent> upcomingEvents() const;

    MeetingsPageServices m_services;
    MeetingsPageModel *m_model;
    QStackedWidget *m_faces;
    QWidget *m_blank;
    const bool m_storeTemporary;
    QWidget *m_empty = nullptr;
    QWidget *m_populated;
    QScrollArea *m_populatedScroll;
    QVBoxLayout *m_populatedColumn;
    QSpacerItem *m_headerSpacing;
    ToolSearchField *m_search;
    GlassLabel *m_count;
    GlassButton *m_askAll = nullptr;
    ToolIconButton *m_listToggle;
    MeetingRecordButton *m_record;
    QVBoxLayout *m_calendarSlot;
    QWidget *m_calendarCard = nullptr;
    // "Połącz" was pressed and answered: the card says what came of it.
    bool m_connectAnswered = false;
    QVBoxLayout *m_upcomingSlot;
    QWidget *m_upcoming = nullptr;
    QWidget *m_failure;
    QVBoxLayout *m_failureSlot;
    QString m_failureText;
    NoteMatchesStrip *m_notes;
    QWidget *m_columns;
    QBoxLayout *m_columnsLayout;
    MeetingListView *m_list;
    QWidget *m_detailStack; // the hint or the pane
    QWidget *m_detailHint;
    MeetingDetailPane *m_pane = nullptr;
    QWidget *m_noResults;
    GlassLabel *m_noResultsTitle;
    GlassLabel *m_noResultsMessage;
    // What a failed load offers, where the list or the no-results panel stood.
    QWidget *m_loadFailureFrame = nullptr;
    QVBoxLayout *m_loadFailureSlot = nullptr;
    ToolNoticePanel *m_loadFailure = nullptr;
    bool m_previewHitDone = false;
    bool m_compact = false;
    bool m_compactShowsList = false;
};
