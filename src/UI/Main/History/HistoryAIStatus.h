#pragma once

#include "Data/DictationRecord.h"

#include <QString>
#include <QWidget>

#include <optional>

class GlassLabel;

// The brightness effect of the designs: 0 leaves the colour, 1 turns it white.
QColor brightened(const QColor &color, double amount);

// Whether AI rewriting ran over a history entry: its AI version, the
// reason stored for leaving it out, or neither. A pure function of the record.
struct HistoryAIStatus
{
    enum class Kind { enhanced, skipped, none };

    Kind kind = Kind::none;
    // enhanced
    std::optional<QString> mode;
    std::optional<QString> model;
    std::optional<qint64> ms;
    bool unchanged = false;
    // skipped
    QString note;

    static HistoryAIStatus of(const DictationRecord &record);
    // The one-line description, in the interface language.
    QString line() const;

    bool operator==(const HistoryAIStatus &) const = default;
};

// The capsule "AI" badge beside a collapsed row; takes no space for `none`.
class HistoryAIChip : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryAIChip(const HistoryAIStatus &status, QWidget *parent = nullptr);

    const HistoryAIStatus &status() const { return m_status; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The size and fill the chip paints with (none for `none`).
    static QSize idealSize(const HistoryAIStatus &status);
    static std::optional<QColor> fill(HistoryAIStatus::Kind kind);
    static void paint(QPainter &painter, const QRectF &box, const HistoryAIStatus &status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HistoryAIStatus m_status;
};

// An icon and the status line; wraps within the width it is given.
class HistoryAIStatusLine : public QWidget
{
    Q_OBJECT

public:
    HistoryAIStatusLine(const HistoryAIStatus &status, const QString &modeSymbol, int lineLimit,
                        QWidget *parent = nullptr);

    struct Icon
    {
        QString symbol;
        QColor color;
        bool operator==(const Icon &) const = default;
    };
    static Icon icon(const HistoryAIStatus &status, const QString &modeSymbol);
    GlassLabel *label() const { return m_text; }

private:
    GlassLabel *m_text;
};
