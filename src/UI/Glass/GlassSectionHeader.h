#pragma once

#include <QWidget>

#include <optional>

class GlassLabel;
class QHBoxLayout;

// The title line of a section: an optional symbol, the title on one line
// (cut when too long) and optional trailing content at the far end.
class GlassSectionHeader : public QWidget
{
    Q_OBJECT

public:
    GlassSectionHeader(const QString &title, std::optional<QString> systemImage,
                       QWidget *trailing = nullptr, QWidget *parent = nullptr);

    GlassLabel *titleLabel() const { return m_title; }
    QWidget *symbolView() const { return m_symbol; }

private:
    GlassLabel *m_title;
    QWidget *m_symbol = nullptr;
};
