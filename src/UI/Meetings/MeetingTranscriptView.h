#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Meetings/MeetingTranscriptLines.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QLabel;
class ToolCaption;
class SpringValue;

// A meeting's transcript: a line per run of speech with its stamp and
// speaker chip, a divider at each interruption and, while recording, the
// unfinished text of each track. Rows are built only while they are in view
// (the scroll area it stands in names what is in view) and measured first
// there, the others soon after, so a long meeting costs the same as a short
// one.
class MeetingTranscriptView : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        MeetingRecord meeting;
        QList<MeetingSegmentRecord> segments;
        QMap<MeetingTrack, QString> partials;
        bool isLive = false;
        std::optional<QUuid> highlightedSegmentID;
        // Absent: stamps are plain text.
        std::function<void(MeetingTrack, double)> onPlay;
        // Absent: chips cannot be edited. (speaker key, trimmed name)
        std::function<void(const QString &, const QString &)> onRename;
    };

    static constexpr int rowSpacing = 16;
    static constexpr int columnSpacing = 12;

    explicit MeetingTranscriptView(Inputs inputs, QWidget *parent = nullptr);
    ~MeetingTranscriptView() override;

    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }
    void setHighlightedSegmentID(std::optional<QUuid> id);
    // Rows are built for what this area shows (plus a page around it).
    void followScrolling(QAbstractScrollArea *area);

    const QList<MeetingTranscriptLines::Item> &items() const { return m_items; }
    QList<MeetingTrack> partialTracks() const;
    static int stampWidth(const QList<MeetingTranscriptLines::Item> &items, double duration);
    // The caption shown without rows, or nothing.
    std::optional<QString> caption() const;
    // Where the row of an item (line id text, "gap-…") or a partial track lies.
    std::optional<QRect> rowRect(const QString &itemID) const;
    // The rows built now, by item id (partials: "partial-me", "partial-them").
    QList<QString> builtRows() const;
    QWidget *builtRow(const QString &itemID) const;
    // How lit the highlight of a line is now (0...1).
    double highlightLevel(const QString &itemID) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QString id;
        // The item's index, or -1 - track for a partial row.
        int item = 0;
        int y = 0;
        int height = 0;
    };

    void rebuild();
    void layoutRows(int width) const;
    int textHeight(const QString &text, int width, bool italic) const;
    // A line's height from its length, until it is measured.
    int estimatedTextHeight(const QString &text, int width) const;
    int textWidthAt(int width) const;
    // Measures the lines of items [first, last] at `width` not measured yet;
    // true when any was.
    bool measure(int width, qsizetype first, qsizetype last) const;
    // The next slice of lines not measured at the current width, a slice an
    // event-loop turn, until every line is.
    void measureMore();
    void placeRows();
    QWidget *makeRow(const Row &row);
    QWidget *makeLineRow(const MeetingTranscriptLines::Line &line);
    QWidget *makePartialRow(MeetingTrack track, const QString &text);
    QWidget *stampColumn(std::optional<double> start, std::optional<MeetingTrack> track);
    void animateHighlight();
    QRect visibleArea() const;

    Inputs m_inputs;
    QList<MeetingTranscriptLines::Item> m_items;
    int m_stampWidth = 50;
    QPointer<QAbstractScrollArea> m_area;
    ToolCaption *m_caption = nullptr;
    mutable QList<Row> m_rows;
    mutable int m_laidOutWidth = -1;
    mutable int m_totalHeight = 0;
    // The rows at each width a layout pass asked for: every line is measured
    // once per width, not once per question.
    struct LaidOut
    {
        QList<Row> rows;
        int totalHeight = 0;
    };
    mutable QHash<int, LaidOut> m_laidOut;
    // Each line's text height by text width, -1 until measured: a line is
    // measured when it comes near the view, the rest a slice at a time, so
    // a long meeting opens as fast as a short one.
    mutable QHash<int, QList<int>> m_measured;
    bool m_measuring = false;
    QHash<QString, QWidget *> m_built;
    // The line lit now and the one fading out.
    QString m_litLine;
    SpringValue *m_light;
    QString m_fadingLine;
    SpringValue *m_fade;
};
