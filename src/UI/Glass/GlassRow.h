#pragma once

#include <QWidget>

#include <optional>

class GlassLabel;
class QHBoxLayout;
class QVBoxLayout;

// One row of a settings-style list: optional icon (plain symbol or icon
// badge), title with optional wrapping subtitle, and the caller's trailing
// control pushed to the far end, or under the texts where beside them it
// would leave the subtitle less than `leastTextWidth`.
class GlassRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr double minimumHeight = 46;
    static constexpr int leastTextWidth = 220;

    GlassRow(const QString &title, std::optional<QString> subtitle,
             std::optional<QString> systemImage, bool iconBadge, QWidget *trailing = nullptr,
             QWidget *parent = nullptr);

    QWidget *trailing() const { return m_trailing; }
    QWidget *icon() const { return m_icon; }
    GlassLabel *titleLabel() const { return m_title; }
    GlassLabel *subtitleLabel() const { return m_subtitle; }
    bool isTrailingBelow() const { return m_trailingBelow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTrailing();

    QWidget *m_icon = nullptr;
    GlassLabel *m_title;
    GlassLabel *m_subtitle = nullptr;
    QWidget *m_trailing;
    QHBoxLayout *m_row;
    QVBoxLayout *m_text;
    bool m_trailingBelow = false;
};
