#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

struct GlassBadgeGeometry
{
    double height = 22;
    double horizontalPadding = 10;
    double spacing = 5;
    double symbolSize = 10;
};

// A small capsule label coloured by a tone, with an optional leading symbol.
// It always keeps its ideal size.
class GlassBadge : public QWidget
{
    Q_OBJECT

public:
    enum class Tone { neutral, accent, success, warning, danger };

    static constexpr GlassBadgeGeometry metrics{};

    static QColor fill(Tone tone);
    // The border: a solid colour for `success`, else the rim gradient.
    static std::optional<QColor> solidBorder(Tone tone);

    GlassBadge(const QString &title, std::optional<QString> systemImage, Tone tone,
               QWidget *parent = nullptr);

    Tone tone() const { return m_tone; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    std::optional<QString> m_systemImage;
    Tone m_tone;
};
