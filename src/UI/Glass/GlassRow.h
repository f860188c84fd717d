#pragma once

#include <QWidget>

#include <optional>

class GlassLabel;

// One row of a settings-style list: optional icon (plain symbol or icon
// badge), title with optional wrapping subtitle, and the caller's trailing
// control pushed to the far end.
class GlassRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr double minimumHeight = 46;

    GlassRow(const QString &title, std::optional<QString> subtitle,
             std::optional<QString> systemImage, bool iconBadge, QWidget *trailing = nullptr,
             QWidget *parent = nullptr);

    QWidget *trailing() const { return m_trailing; }
    QWidget *icon() const { return m_icon; }
    GlassLabel *titleLabel() const { return m_title; }
    GlassLabel *subtitleLabel() const { return m_subtitle; }

private:
    QWidget *m_icon = nullptr;
    GlassLabel *m_title;
    GlassLabel *m_subtitle = nullptr;
    QWidget *m_trailing;
};
