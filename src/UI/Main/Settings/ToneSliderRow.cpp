#include "UI/Main/Settings/ToneSliderRow.h"

#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassSlider.h"
#include "UI/Glass/GlassTokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ToneSliderRow::ToneSliderRow(const QString &title, const QString &subtitle,
                             const QString &systemImage, Binding value, int lower, int upper,
                             QWidget *parent)
    : QWidget(parent)
    , m_binding(std::move(value))
    , m_slider(new GlassSlider(lower, upper, 1))
    , m_value(new GlassLabel(QString(), GlassFont::face(QStringLiteral("Inter-Regular"), 14),
                             GlassColor::textSecondary))
{
    auto *trailing = new QWidget;
    auto *line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // Fixed widths: the digits change, the slider stays where it is.
    m_slider->setFixedWidth(160);
    m_slider->setAccessibleName(title);
    m_value->setSingleLine(Qt::ElideNone);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setFixedWidth(40);
    line->addWidget(m_slider, 0, Qt::AlignVCenter);
    line->addWidget(m_value, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new GlassRow(title, subtitle, systemImage, false, trailing, this));
    connect(m_slider, &GlassSlider::valueChanged, this, [this](qint64 percent) {
        m_binding.write(int(percent));
        sync();
    });
    sync();
}

QString ToneSliderRow::valueText(int percent)
{
    return QString::number(percent) + u'%';
}

void ToneSliderRow::sync()
{
    const int percent = m_binding.read();
    m_slider->setValue(percent);
    m_value->setText(valueText(percent));
}
