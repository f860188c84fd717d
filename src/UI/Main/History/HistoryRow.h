#pragma once

#include "Data/DictationRecord.h"
#include "Enhancement/AIMode.h"
#include "UI/Main/History/HistoryAIStatus.h"
#include "UI/Main/History/HistorySelection.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStaticText>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <optional>

class AudioPlayerView;
class GlassSpring;
class QVBoxLayout;
class ToolSpinner;

// What one history row shows besides its record; the list's state.
struct HistoryRowState
{
    DictationRecord record;
    bool isSelected = false;
    bool isSelecting = false;
    bool isExpanded = false;
    bool isBusy = false;
    std::optional<QString> message;
    std::optional<QString> aiRunMode;
    std::optional<QString> aiMessage;

    bool operator==(const HistoryRowState &) const = default;
};

// Shared by every row of a list: the modes, where recordings live and the
// callbacks, each taking the entry's id first.
struct HistoryRowContext
{
    QList<AIMode> aiModes;
    QString recordingsFolder;
    std::function<void(QUuid, Qt::KeyboardModifiers, int clickCount)> onClick;
    std::function<void(QUuid)> onToggleSelection;
    std::function<void(QUuid)> onToggle;
    std::function<void(const QString &)> onCopy;
    std::function<void(const QString &)> onReveal;
    std::function<void(QUuid)> onRetranscribe;
    std::function<void(QUuid, const AIMode &)> onReprocess;
    std::function<void(QUuid)> onDelete;
};

// The rules of a row that do not depend on how it is drawn.
namespace HistoryRowRules {

bool canReprocess(const DictationRecord &record);
// The AI version when there is one (even empty), else the text.
QString previewText(const DictationRecord &record);
// The symbol of the mode of that name, "sparkles" when there is none.
QString symbol(const std::optional<QString> &modeName, const QList<AIMode> &modes);
// The recording's path while its file exists.
std::optional<QString> recordingPath(const DictationRecord &record, const QString &folder);
QString timeText(const QDateTime &createdAt);
// The metadata line's texts: model ("scribe_v2" as "Chmura"), time, language.
QStringList metadata(const DictationRecord &record);

} // namespace HistoryRowRules

// The painted one-line summary of an entry.
class HistoryRowSummary : public QWidget
{
    Q_OBJECT

public:
    HistoryRowSummary(const HistoryRowContext &context, QWidget *parent);

    void setState(const HistoryRowState &state);
    const HistoryRowState &state() const { return m_state; }
    void setHovered(bool hovered);

    // Where the parts go at a width; public for the tests.
    struct Geometry
    {
        QRectF circle;
        QRectF time;
        QRectF duration;
        QRectF textColumn;
        std::optional<QRectF> copy;
        std::optional<QRectF> chip;
        QRectF chevron;
        int height = 0;
    };
    Geometry geometry(int width) const;
    bool circleVisible() const;
    bool copyVisible() const;
    // How much of each shows now, 0 to 1, as they fade.
    double circleOpacity() const;
    double copyOpacity() const;
    // The hover help of the painted part at `point` (the selection circle,
    // the copy button, the chevron, the AI chip, the file mark), if any.
    std::optional<QString> toolTipAt(const QPointF &point) const;

    // What the row offers assistive technologies, as named actions: expand
    // or collapse, select or deselect, copy the text (when there is one).
    QStringList actionNames() const;
    void doAction(const QString &name);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Block
    {
        enum class Kind { failure, preview, empty, statusLine, busy, message };
        Kind kind;
        QString text;
        QFont font;
        QColor color;
        int maxLines;
        double lineSpacing;
        std::optional<QString> symbol;
        QColor symbolColor;
        double symbolSize = 0;
        double topPadding = 0;
    };
    // The parts and their wrapped lines at one width, kept until the
    // width or the state changes: layouts ask for it many times a pass.
    struct Laid
    {
        int width = -1;
        Geometry geometry;
        QList<Block> blocks;
        QList<QStringList> lines;
        QList<double> heights;
        // The painted texts, shaped at the first paint and drawn from then
        // on as they are: a scroll repaints every row in view each frame.
        QList<QList<QStaticText>> glyphs;
        QStaticText time;
        QStaticText duration;
    };
    QList<Block> blocks() const;
    const Laid &laid(int width) const;
    Laid layOut(int width) const;
    void shape(Laid &laid) const;
    void placeSpinner();
    enum class Part { none, circle, copy, chevron, summary };
    Part partAt(const QPointF &point) const;
    // The "doc" mark of an entry made from a file, beside its length.
    std::optional<QRectF> fileMarkRect() const;
    void updateAccessibleTexts();
    void showMarks();

    const HistoryRowContext &m_context;
    HistoryRowState m_state;
    HistoryAIStatus m_status;
    bool m_hovered = false;
    // How much of the selection circle and of the copy button shows.
    GlassSpring *m_circle;
    GlassSpring *m_copy;
    Part m_pressed = Part::none;
    Part m_pointer = Part::none;
    ToolSpinner *m_spinner = nullptr;
    ClickCounter m_clicks;
    mutable Laid m_laid;
    mutable QHash<int, int> m_heights;
};

// One entry of the history: its summary and, while expanded, the versions,
// the player, the actions and the metadata.
class HistoryRow : public QWidget
{
    Q_OBJECT

public:
    HistoryRow(const HistoryRowContext &context, const HistoryRowState &state,
               QWidget *parent = nullptr);

    const HistoryRowState &state() const { return m_state; }
    void setState(const HistoryRowState &state);
    HistoryRowSummary *summary() const { return m_summary; }
    // Null while collapsed.
    QWidget *details() const { return m_details; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void openDetails();
    void closeDetails();
    void fillDetails();
    QWidget *buildVersions();
    QWidget *buildActions(bool hasRecording);
    void placePlayer(const std::optional<QString> &recording);

    const HistoryRowContext &m_context;
    HistoryRowState m_state;
    QVBoxLayout *m_column;
    HistoryRowSummary *m_summary;
    QPointer<QWidget> m_details;
    QVBoxLayout *m_detailsColumn = nullptr;
    QPointer<QWidget> m_versions;
    QPointer<QWidget> m_playerSlot;
    // Lives as long as the row stays expanded on the same recording.
    QPointer<AudioPlayerView> m_player;
    QPointer<QWidget> m_actions;
    bool m_hovered = false;
};
