#pragma once

#include <QWidget>

#include <optional>

class GlassLabel;
class QScrollArea;
class QVBoxLayout;

// The scaffold of a tool page: a fixed header (description and optional
// trailing controls) over a scrolling column of sections.
class ToolPage : public QWidget
{
    Q_OBJECT

public:
    ToolPage(std::optional<QString> subtitle, QWidget *accessory, QWidget *parent = nullptr);

    void addSection(QWidget *section);
    QWidget *header() const { return m_header; }
    GlassLabel *subtitleLabel() const { return m_subtitle; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The room the column leaves above and below its sections.
    int verticalPadding() const;
    QWidget *sectionsWidget() const { return m_sectionsWidget; }

private:
    QWidget *m_header = nullptr;
    GlassLabel *m_subtitle = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_sectionsWidget;
    QVBoxLayout *m_sections;
};
