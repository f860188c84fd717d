#pragma once

#include "Data/DictationRecord.h"
#include "Data/Stats.h"
#include "UI/Main/History/HistoryRow.h"
#include "UI/Main/History/HistorySelection.h"
#include "UI/PendingReads.h"

#include <QFuture>
#include <QHash>
#include <QScrollArea>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class GlassButton;
class GlassPanel;
class GlassSectionHeader;
class QVBoxLayout;
class ToolNoticePanel;
class HistoryDayPanel;
class HistoryDayColumn;

// What the page tracks per entry and shows on its row.
struct HistoryMarks
{
    QSet<QUuid> busy;
    QHash<QUuid, QString> rowMessages;
    QHash<QUuid, QString> aiRuns;
    QHash<QUuid, QString> aiMessages;
};

// The history page's list: fetches the entries of a query up to a limit,
// one glass panel per day, each built when it first comes near the view;
// the empty state when nothing matches; the selection keys. Each load is
// numbered and only the newest one's result is taken.
class HistoryList : public QScrollArea
{
    Q_OBJECT

public:
    using Fetch = std::function<QFuture<QList<DictationRecord>>(QString query, int limit)>;
    // The design preview's sample entry to open after the first load.
    using SampleRow = std::function<std::optional<QUuid>(const QList<DictationRecord> &)>;

    // `openDataFolder` is what a failed load offers beside reading again.
    HistoryList(Fetch fetch, const HistoryRowContext &rows, HistorySelection &selection,
                const HistoryMarks &marks, SampleRow sampleRow,
                std::function<void()> openDataFolder, QWidget *parent = nullptr);

    // Over a temporary store an empty list tells that this session's
    // dictations show here and are not kept, not a new user's welcome.
    void setTemporaryStore(bool temporary);
    // Each change of the three loads again.
    void setLoadKey(const QString &query, int limit, int refreshToken);
    const QList<DictationRecord> &rows() const { return m_rows; }
    bool isLoaded() const { return m_loaded; }
    bool lastLoadFailed() const { return m_failed; }
    QString query() const { return m_query; }
    int limit() const { return m_limit; }

    // Redraws the rows from the selection and the marks.
    void refreshRows();
    // The row of a loaded entry, built on the way when its panel was not.
    HistoryRow *row(const QUuid &id);
    // Builds every panel near the visible part; the rest wait.
    void buildVisiblePanels();
    QList<HistoryDayPanel *> panels() const { return m_panels; }
    GlassButton *showMoreButton() const { return m_showMore; }
    QWidget *emptyState() const { return m_empty; }
    ToolNoticePanel *failureNotice() const { return m_failure; }

    static QString failureText();

Q_SIGNALS:
    void showMoreRequested();
    // The selection or the expansion changed here (click, key).
    void selectionChanged();
    void loadFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void apply(QList<DictationRecord> rows);
    void failed(const QString &description);
    // Brings the panels to the rows: a day's panel and an entry's row stay
    // the same objects while they are listed, whatever the user holds in them.
    void merge();
    void showState();
    HistoryRowState stateOf(const DictationRecord &record) const;
    void changed();
    void moveCursor(int step, bool extending);

    Fetch m_fetch;
    const HistoryRowContext &m_rowContext;
    HistorySelection &m_selection;
    const HistoryMarks &m_marks;
    SampleRow m_sampleRow;
    QString m_query;
    int m_limit = 50;
    int m_refreshToken = 0;
    bool m_keyed = false;
    quint64 m_generation = 0;
    PendingReads *m_reads = new PendingReads(this);
    QList<DictationRecord> m_rows;
    QHash<QUuid, qsizetype> m_index;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_temporaryStore = false;

    QWidget *m_content;
    QVBoxLayout *m_column;
    HistoryDayColumn *m_days;
    ToolNoticePanel *m_failure;
    QWidget *m_empty = nullptr;
    QList<HistoryDayPanel *> m_panels;
    QHash<QUuid, HistoryDayPanel *> m_panelOf;
    GlassButton *m_showMore;
};

// One day of the list: a placeholder of about its height until built.
class HistoryDayPanel : public QWidget
{
    Q_OBJECT

public:
    HistoryDayPanel(QDateTime day, QList<DictationRecord> records, QWidget *parent);

    using StateOf = std::function<HistoryRowState(const DictationRecord &)>;

    bool isBuilt() const { return m_built; }
    QDateTime day() const { return m_day; }
    // Builds the panel with one row per record, in order.
    void build(const HistoryRowContext &context, const StateOf &stateOf, const QDateTime &now,
               const Calendar &calendar);
    // The day's entries now: a listed entry keeps its row (repainted when it
    // changed), a new one gets one, a gone one's row goes.
    void setRecords(QList<DictationRecord> records, const HistoryRowContext &context,
                    const StateOf &stateOf, const QDateTime &now, const Calendar &calendar);
    QString title() const { return m_title; }
    const QList<DictationRecord> &records() const { return m_records; }
    const QList<HistoryRow *> &rows() const { return m_rows; }

    static int estimatedHeight(qsizetype entries);
    // The height the panel needs at `width`: until built, the estimate.
    int heightAt(int width) const;
    // The height the list counts for the panel: its own once the layout
    // has placed it, until then the estimate.
    int knownHeight() const;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeRows();

    QDateTime m_day;
    QList<DictationRecord> m_records;
    GlassPanel *m_panel = nullptr;
    GlassSectionHeader *m_header = nullptr;
    QList<QWidget *> m_separators;
    QList<HistoryRow *> m_rows;
    QString m_title;
    bool m_built = false;
    bool m_placed = false;
};

// The day panels one under another at the column's width, `spacing` apart.
// A panel's height is asked of it once per width and again only when a
// panel's hint changed: building one panel lays out that panel alone, not
// the hundreds of others a box layout would lay out again each time.
class HistoryDayColumn : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryDayColumn(int spacing, QWidget *parent = nullptr);

    // The panels, top to bottom; each becomes a child shown here.
    void setPanels(const QList<HistoryDayPanel *> &panels);
    const QList<HistoryDayPanel *> &panels() const { return m_panels; }
    // Measures `panel` again (it was built or changed) and places the panels
    // now rather than when its layout request comes.
    void panelChanged(const HistoryDayPanel *panel);
    void place();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int heightOf(const HistoryDayPanel *panel, int width) const;

    int m_spacing;
    QList<HistoryDayPanel *> m_panels;
    // Each panel's height at the width it was last asked.
    mutable QHash<const QObject *, std::pair<int, int>> m_heights;
};
