#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Meetings/Base/MeetingTrack.h"
#include "Meetings/MeetingTranscriptRuns.h"
#include "UI/Main/InlineStatus.h"
#include "UI/Main/Player/AudioPlayback.h"
#include "UI/Meetings/InlineTextLabel.h"
#include "UI/Meetings/MeetingConsentCard.h"
#include "UI/Meetings/MeetingDetailPane.h"
#include "UI/PendingReads.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class AudioPlayerModel;
class Database;
class GlassSegmentedPicker;
class MeetingAINotesView;
class MeetingAskRuns;
class MeetingAskView;
class MeetingDetailLive;
class MeetingDetailLoader;
class MeetingLiveBar;
class MeetingNotesDraft;
class MeetingNotesEditor;
class MeetingNotesRuns;
class MeetingTitleEditor;
class MeetingTranscriptView;
class QAbstractButton;
class QBoxLayout;
class QMenu;
class QScrollArea;
class SpringValue;
class ToolStatusLine;

// What the detail works with, long-lived beside it.
struct MeetingDetailServices
{
    enum class ExportFormat { markdown, json };
    // The file to write, or nothing when the user cancels.
    using ChooseFile = std::function<QCoro::Task<std::optional<QString>>(
        QString proposedName, ExportFormat format, QWidget *parent)>;

    std::shared_ptr<Database> database;
    std::shared_ptr<MeetingDetailLoader> loader;
    // Null: nothing is ever recorded here.
    std::shared_ptr<MeetingDetailLive> live;
    AppSettings &settings;
    MeetingNotesRuns &notesRuns;
    MeetingAskRuns &askRuns;
    MeetingTranscriptRuns &transcriptRuns;
    // Outlives the detail, so that its last save still runs.
    std::shared_ptr<MeetingNotesDraft> notesDraft;
    // Opens an http(s) link of AI text in the browser.
    InlineTextLabel::Opener openLink;
    ChooseFile chooseFile;
    AudioPlayback::Factory playback = AudioPlayback::makeDefault;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// One meeting in the meetings page's detail column: live while it records
// (live bar, consent card, transcript beside the notes), then its title,
// meta line and export menu over four tabs: the user's notes, the
// transcript, the AI notes and questions. It reloads on every new meeting
// or reload token; a stale load writes nothing.
class MeetingDetailView : public MeetingDetailPane
{
    Q_OBJECT
public:
    struct Notice
    {
        QUuid id;
        QString text;
        InlineStatus::Tone tone = InlineStatus::Tone::neutral;
        bool operator==(const Notice &) const = default;
    };
    struct Playback
    {
        QUuid meetingID;
        MeetingTrack track = MeetingTrack::me;
        bool operator==(const Playback &) const = default;
    };

    static constexpr int noticeMs = 5000;
    static constexpr int highlightMs = 1500;
    static constexpr int jumpDelayMs = 60;
    static constexpr double liveStackWidth = 520;
    // The least height of the tab's content.
    static constexpr int contentRoom = 150;

    MeetingDetailView(MeetingDetailServices services, MeetingDetailActions actions,
                      QWidget *parent = nullptr);
    ~MeetingDetailView() override;

    void setInputs(const MeetingDetailInputs &inputs) override;
    void setCompact(bool compact) override;
    const MeetingDetailInputs &inputs() const { return m_inputs; }

    // State, as it stands.
    const std::optional<MeetingRecord> &meeting() const { return m_meeting; }
    const QList<MeetingSegmentRecord> &segments() const { return m_segments; }
    const std::optional<Notice> &notice() const { return m_notice; }
    const std::optional<QUuid> &highlightedSegmentID() const { return m_highlighted; }
    const std::optional<Playback> &playback() const { return m_playback; }
    const std::optional<QUuid> &handledJumpID() const { return m_handledJumpID; }
    AudioPlayerModel &player() const { return *m_player; }
    bool isLive() const;
    // Whether the consent reminder stands under the live bar: while this
    // meeting records (not while it closes), with both flags on.
    bool showsConsentCard() const;
    // Whether a load has finished since the last change of meeting.
    bool isShowingMeeting() const;

    // Actions, as the controls run them.
    void setNotice(const QString &text, InlineStatus::Tone tone);
    // Compares with, and on a failure restores, the title last saved.
    void rename(QUuid id, const QString &to);
    void renameSpeaker(const QString &key, const QString &name);
    void copyMarkdown();
    void save(MeetingDetailServices::ExportFormat format);
    void play(MeetingTrack track, double seconds);
    void playCitation(double seconds);
    void closePlayback();
    void clearQuestions(QUuid id);
    void selectTab(MeetingDetailTab tab);

    // The pure rules of the view.
    static bool stacksLiveColumns(double width);
    static double liveNotesWidth(double width);
    // Seconds a new note line is stamped with.
    static double noteTime(bool recordingThis, const QDateTime &startedAt, const QDateTime &now,
                           const QList<MeetingSegmentRecord> &segments, double duration);
    static QString metaText(const MeetingRecord &meeting,
                            const QList<MeetingSegmentRecord> &segments, bool isLive,
                            const QDateTime &now);
    static QString sourceText(const MeetingRecord &meeting);
    static QString runningText(MeetingTranscriptRuns::Kind kind);
    // What the consent card copies: whether the recording stays here
    // depends on the cloud re-transcription.
    static QString consentSentence(bool cloudTranscript);

    // Parts on screen now (null when not shown).
    MeetingTitleEditor *titleEditor() const;
    GlassSegmentedPicker *tabPicker() const { return m_picker; }
    MeetingTranscriptView *transcriptView() const { return m_transcript; }
    QScrollArea *scrollRegion() const { return m_scroll; }
    MeetingAINotesView *aiNotesView() const { return m_aiNotes; }
    MeetingAskView *askView() const { return m_ask; }
    MeetingNotesEditor *notesEditor() const { return m_notesEditor; }
    QWidget *playbackBar() const { return m_playbackBar; }
    QWidget *liveColumns() const { return m_liveColumns; }
    MeetingLiveBar *liveBar() const { return m_liveBar; }
    const std::shared_ptr<MeetingDetailLive> &liveSource() const { return m_services.live; }
    // The card while it shows or fades out.
    MeetingConsentCard *consentCard() const { return m_consentCard; }
    MeetingTranscriptView *liveTranscriptView() const { return m_liveTranscript; }
    QWidget *notesColumn() const { return m_notesColumn; }
    QMenu *exportMenu() const { return m_exportMenu; }
    QMenu *fixMenu() const { return m_fixMenu; }
    ToolStatusLine *noticeLine() const { return m_noticeLine; }

Q_SIGNALS:
    // A load applied its result (tests and the preview wait for it).
    void loaded();

protected:
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct JumpKey
    {
        std::optional<QUuid> jumpID;
        std::optional<QUuid> loadedMeetingID;
        qsizetype segmentCount = 0;
        MeetingDetailTab tab = MeetingDetailTab::transcript;
        bool operator==(const JumpKey &) const = default;
    };

    // The runs of the shown meeting, as the pane shows them.
    struct Runs
    {
        std::optional<MeetingTranscriptRuns::Kind> transcript;
        bool notes = false;
        std::optional<QString> question;
        bool operator==(const Runs &) const = default;
    };

    QCoro::Task<void> load(QUuid meetingID, quint64 generation);
    void startLoad();
    // Drops the state of the tab being left.
    void leaveTab();
    void meetingChanged();
    void render();
    void clearBody();
    Runs runs() const;
    // The title and what stands beside it, kept while the same meeting
    // shows, so that an open title edit survives a redraw.
    void showHeader(const MeetingRecord &meeting);
    void dropHeader();
    QWidget *metaRow(const MeetingRecord &meeting);
    bool picksCompactTabs() const;
    QWidget *exportButton(const MeetingRecord &meeting);
    QWidget *transcriptBar(const MeetingRecord &meeting);
    QWidget *tabPickerRow();
    QWidget *tabContent(const MeetingRecord &meeting);
    QWidget *scrollRegionFor(const MeetingRecord &meeting);
    QWidget *liveSection();
    QWidget *liveLayout(const MeetingRecord &meeting);
    void applyLiveWidth();
    void liveChanged();
    void refreshConsentCard();
    void stopRecording();
    QWidget *makePlaybackBar(const Playback &playback);
    void refreshPlaybackBar();
    void placePlayback();
    void refreshNotice();
    void refreshRuns();
    void checkJump();
    void performJump();
    void scrollToLine(const QString &lineID);
    double currentNoteTime() const;
    QCoro::Task<void> saveTask(MeetingDetailServices::ExportFormat format);

    MeetingDetailServices m_services;
    MeetingDetailActions m_actions;
    MeetingDetailInputs m_inputs;
    bool m_hasInputs = false;

    std::optional<MeetingRecord> m_meeting;
    QList<MeetingSegmentRecord> m_segments;
    std::optional<Notice> m_notice;
    std::optional<QUuid> m_highlighted;
    std::optional<QUuid> m_handledJumpID;
    std::optional<Playback> m_playback;
    std::unique_ptr<AudioPlayerModel> m_player;
    double m_liveWidth = 0;
    quint64 m_loadGeneration = 0;
    PendingReads *m_reads = new PendingReads(this);
    MeetingDetailTab m_tab = MeetingDetailTab::transcript;
    std::optional<JumpKey> m_jumpKey;

    QTimer m_noticeTimer;
    QTimer m_highlightTimer;
    QTimer m_jumpTimer;
    std::optional<QUuid> m_jumpTarget;
    SpringValue *m_scrollSpring;

    QBoxLayout *m_panel;
    QWidget *m_top = nullptr;
    QWidget *m_header = nullptr;
    QBoxLayout *m_headerRow = nullptr;
    QBoxLayout *m_headerTitles = nullptr;
    QWidget *m_headerMeta = nullptr;
    QWidget *m_headerExport = nullptr;
    QWidget *m_body = nullptr;
    QPointer<MeetingTitleEditor> m_titleEditor;
    // The shown meeting's title as the store holds it.
    std::optional<std::pair<QUuid, QString>> m_savedTitle;
    std::optional<Runs> m_runs;
    QWidget *m_pickerRow = nullptr;
    bool m_pickerCompact = false;
    int m_fullTabsWidth = 0;
    QWidget *m_transcriptBar = nullptr;
    ToolStatusLine *m_noticeLine = nullptr;
    GlassSegmentedPicker *m_picker = nullptr;
    QScrollArea *m_scroll = nullptr;
    MeetingTranscriptView *m_transcript = nullptr;
    MeetingAINotesView *m_aiNotes = nullptr;
    MeetingAskView *m_ask = nullptr;
    MeetingNotesEditor *m_notesEditor = nullptr;
    QWidget *m_playbackHolder = nullptr;
    QWidget *m_playbackBar = nullptr;
    QWidget *m_liveColumns = nullptr;
    QBoxLayout *m_liveColumnsLayout = nullptr;
    QWidget *m_notesColumn = nullptr;
    MeetingLiveBar *m_liveBar = nullptr;
    QWidget *m_consentHolder = nullptr;
    QPointer<MeetingConsentCard> m_consentCard;
    SpringValue *m_cardOpacity;
    MeetingTranscriptView *m_liveTranscript = nullptr;
    QScrollArea *m_liveScroll = nullptr;
    bool m_wasLive = false;
    QMenu *m_exportMenu = nullptr;
    QMenu *m_fixMenu = nullptr;
    bool m_compact = false;
};
