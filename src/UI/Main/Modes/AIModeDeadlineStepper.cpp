#include "UI/Main/Modes/AIModeDeadlineStepper.h"

#include "App/Base/AppLanguage.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Main/Modes/AIModeTexts.h"
#include "UI/Main/Tools/ToolIconButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>

#include <cmath>

AIModeDeadlineStepper::AIModeDeadlineStepper(double seconds, QWidget *parent)
    : GlassSurfaceWidget(GlassSurfaceKind::track, GlassShape::capsule(), std::nullopt, false,
                         parent)
    , m_seconds(seconds)
    , m_minus(new ToolIconButton(QStringLiteral("minus"), tr("Krótszy limit"), 26, this))
    , m_value(new GlassLabel(QString(), GlassFont::face(QStringLiteral("Manrope-Bold"), 16),
                             GlassColor::textPrimary, this))
    , m_plus(new ToolIconButton(QStringLiteral("plus"), tr("Dłuższy limit"), 26, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(6);
    m_value->setSingleLine(Qt::ElideNone);
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setMinimumWidth(46);
    row->addWidget(m_minus);
    row->addWidget(m_value);
    row->addWidget(m_plus);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Limit czasu"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_minus, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_plus, &QAbstractButton::clicked, this, [this] { step(+1); });
    refresh();
}

void AIModeDeadlineStepper::setSeconds(double seconds)
{
    m_seconds = seconds;
    refresh();
}

double AIModeDeadlineStepper::stepped(double seconds, int delta)
{
    const double base = std::isfinite(seconds) ? std::round(seconds) : 1.0;
    const double next = base + delta;
    if (next <= minimum)
        return minimum;
    return std::min(next, maximum);
}

void AIModeDeadlineStepper::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Right)
        step(+1);
    else if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Left)
        step(-1);
    else
        GlassSurfaceWidget::keyPressEvent(event);
}

void AIModeDeadlineStepper::step(int delta)
{
    m_seconds = stepped(m_seconds, delta);
    refresh();
    Q_EMIT secondsWritten(m_seconds);
}

void AIModeDeadlineStepper::refresh()
{
    const QString text = AIModeTexts::secondsLabel(m_seconds, AppLocale::current());
    m_value->setText(text);
    setAccessibleDescription(text);
    m_minus->setEnabled(!(m_seconds <= minimum));
    m_plus->setEnabled(!(m_seconds >= maximum));
}
