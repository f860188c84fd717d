#pragma once

#include "Data/MeetingRecord.h"
#include "Meetings/MeetingRecorder.h"
#include "Meetings/Search/MeetingSearchHitLine.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <optional>

// The matched words of a snippet as UTF-16 ranges of its text: the search
// counts user-perceived characters, which a letter with a combining accent
// or an emoji spans several of.
namespace MeetingSnippetText {

QList<std::pair<qsizetype, qsizetype>> utf16Ranges(const MeetingSearchSnippet &snippet);

// The line of `text` from `from` on, cut to `width` with an ellipsis, and
// the formats that fall on it (a matched word stays bold up to the cut).
std::pair<QString, QList<QTextLayout::FormatRange>>
cutLine(const QString &text, const QList<QTextLayout::FormatRange> &formats, qsizetype from,
        double width, const QFont &font);

} // namespace MeetingSnippetText

// One place a search found under a meeting: its time (or the notes
// symbol), who spoke and the snippet with the matched words in the
// semibold face. 34 pt high, two lines at most.
class MeetingSearchHitLineButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int lineHeight = 34;

    explicit MeetingSearchHitLineButton(MeetingSearchHitLine line, QWidget *parent = nullptr);

    const MeetingSearchHitLine &line() const { return m_line; }
    QString marker() const;
    // The label, ": " and the snippet, with the ranges drawn emphasized.
    QString plainText() const;
    QList<std::pair<qsizetype, qsizetype>> emphasized() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    MeetingSearchHitLine m_line;
    bool m_hovered = false;
};

// The list of meetings: one row per meeting in the page's order, its hit
// lines under it while searching; selection by click and the arrow keys.
// A new content shows the rows in view at once and builds the others in
// slices of a few milliseconds each turn of the event loop (at once when
// scrolled to), so that a long list never holds a frame; a newer content
// drops what an older one had left to build. A row is as high as its hit
// lines will be; they may come after it, asked for as it comes into view.
class MeetingListView : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 64;

    enum class Badge { recording, processing, interrupted };
    static std::optional<Badge> badge(const MeetingRecord &meeting,
                                      const MeetingRecorder::Phase &phase);
    static QString metaText(const MeetingRecord &meeting, const QDateTime &now,
                            const QLocale &locale, const QTimeZone &zone);
    // The height of a row with `hitLines` lines.
    static int rowHeightFor(int hitLines);
    // The list collapsed to `rows` rows at most.
    static int collapsedHeight(const QList<int> &rowHeights, qsizetype rows = 4);
    // The selection the arrow keys move to.
    static std::optional<QUuid> moved(const QList<MeetingRecord> &meetings,
                                      const std::optional<QUuid> &selected, int step);

    explicit MeetingListView(QWidget *parent = nullptr);

    // `lineCounts`: how many hit lines each meeting has, `hitLines` those
    // fetched so far.
    void setContent(const QList<MeetingRecord> &meetings,
                    const QHash<QUuid, QList<MeetingSearchHitLine>> &hitLines,
                    const QHash<QUuid, int> &lineCounts, const MeetingRecorder::Phase &phase,
                    const std::optional<QUuid> &selected);
    // Hit lines of the content's meetings that came after it.
    void addLines(const QHash<QUuid, QList<MeetingSearchHitLine>> &lines);
    void setSelected(const std::optional<QUuid> &selected);

    // The rows built so far, in the list's order.
    QList<QAbstractButton *> rowButtons() const;
    QList<MeetingSearchHitLineButton *> hitButtons() const;
    // Every row of the content is built.
    bool isComplete() const;

Q_SIGNALS:
    void selected(QUuid id);
    void hitOpened(QUuid meetingID, MeetingSearchHitLine line);
    // Rows in view whose hit lines are still to come.
    void linesWanted(QList<QUuid> ids);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The list stands on its own glass panel (radius 28).
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One meeting's place in the list; its widgets once built.
    struct Slot
    {
        int top = 0;
        int height = 0;
        QWidget *row = nullptr;
        QWidget *separator = nullptr;
    };

    void rebuild();
    void buildInView();
    void buildSlice();
    void build(qsizetype at);
    void addLineButtons(QWidget *row, const QUuid &id);
    void place(const Slot &slot) const;
    // Deletes the rows a new content replaced, a slice at a time.
    void retireSlice();

    QList<MeetingRecord> m_meetings;
    QHash<QUuid, QList<MeetingSearchHitLine>> m_hitLines;
    QHash<QUuid, int> m_lineCounts;
    MeetingRecorder::Phase m_phase;
    std::optional<QUuid> m_selected;
    QWidget *m_rows;
    QList<Slot> m_slots;
    QHash<QUuid, qsizetype> m_slotOf;
    qsizetype m_built = 0;
    // The widgets of replaced rows, deleted in slices.
    QList<QPointer<QWidget>> m_retired;
    QTimer m_slices;
};
