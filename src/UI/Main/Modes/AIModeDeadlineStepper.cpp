/*
 * Edits a limit in seconds through a minus button, a label and a plus button, and presents the
 * whole to assistive technology as one spin box. Buttons, arrow keys and accessibility actions all
 * end in step(), which computes the value with stepped(), redraws, emits secondsWritten and
 * announces the change. A value set from outside is only stored and redrawn, so it causes no
 * signal.
 */
#include "UI/Main/Modes/AIModeDeadlineStepper.h"

#include "App/Base/AppLanguage.h"
#include "UI/Glass/GlassAccessibility.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Main/Modes/AIModeTexts.h"
#include "UI/Main/Tools/ToolIconButton.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>

#include <cmath>

namespace {

// One adjustable element: its value is the limit in seconds, its children
// (the two buttons) are the stepper's own business.
class StepperAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit StepperAccessible(AIModeDeadlineStepper *stepper)
        : QAccessibleWidget(stepper, QAccessible::SpinBox)
    {}

    // The value interface is a second base class, so the static_cast is needed to adjust the
    // pointer before it is returned as void*.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // The two buttons are kept out of the accessibility tree; child and indexOfChild below must
    // agree with this count.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return AIModeTexts::secondsLabel(stepper()->seconds(), AppLocale::current());
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return stepper()->seconds(); }
    // An adjustment moves by whole steps, as the buttons do.
    void setCurrentValue(const QVariant &value) override
    {
        // Only the direction of the request counts: at 5, asking for 12 gives 6 and asking for 2
        // gives 4. Asking for the present value writes nothing.
        const double wanted = value.toDouble();
        const double now = stepper()->seconds();
        if (wanted > now)
            stepper()->increment();
        else if (wanted < now)
            stepper()->decrement();
    }
    QVariant maximumValue() const override { return AIModeDeadlineStepper::maximum; }
    QVariant minimumValue() const override { return AIModeDeadlineStepper::minimum; }
    QVariant minimumStepSize() const override { return 1.0; }

    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::increaseAction(),
                QAccessibleActionInterface::decreaseAction()};
    }
    void doAction(const QString &name) override
    {
        if (name == QAccessibleActionInterface::increaseAction())
            stepper()->increment();
        else if (name == QAccessibleActionInterface::decreaseAction())
            stepper()->decrement();
    }

private:
    AIModeDeadlineStepper *stepper() const
    {
        return static_cast<AIModeDeadlineStepper *>(widget());
    }
};

// The factory registered in the constructor under the stepper's class name; the cast holds only
// for widgets of that class.
QAccessibleInterface *stepperAccessible(QWidget *widget)
{
    return new StepperAccessible(static_cast<AIModeDeadlineStepper *>(widget));
}

} // namespace

AIModeDeadlineStepper::AIModeDeadlineStepper(double seconds, QWidget *parent)
    : GlassSurfaceWidget(GlassSurfaceKind::track, GlassShape::capsule(), std::nullopt, false,
                         parent)
    , m_seconds(seconds)
    , m_minus(new ToolIconButton(QStringLiteral("minus"), tr("Krótszy limit"), 26, this))
    , m_value(new GlassLabel(
          QString(), GlassFont::tabularDigits(GlassFont::face(QStringLiteral("Manrope-Bold"), 16)),
          GlassColor::textPrimary, this))
    , m_plus(new ToolIconButton(QStringLiteral("plus"), tr("Dłuższy limit"), 26, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(6);
    m_value->setSingleLine(Qt::ElideNone);
    m_value->setAlignment(Qt::AlignCenter);
    // Labels narrower than this leave the buttons in place as the value changes.
    m_value->setMinimumWidth(46);
    row->addWidget(m_minus);
    row->addWidget(m_value);
    row->addWidget(m_plus);
    // The capsule itself takes the focus by Tab, which is how the arrow keys reach keyPressEvent.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Limit czasu"));
    GlassAccessibility::registerClass("AIModeDeadlineStepper", stepperAccessible);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_minus, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_plus, &QAbstractButton::clicked, this, [this] { step(+1); });
    refresh();
}

// Neither rounds nor clamps: 25 is kept as 25, with plus disabled, until a step brings it into
// range.
void AIModeDeadlineStepper::setSeconds(double seconds)
{
    m_seconds = seconds;
    refresh();
}

double AIModeDeadlineStepper::stepped(double seconds, int delta)
{
    // Rounding comes before the move: 7.5 becomes 8, so plus gives 9 and minus gives 7. Infinity
    // counts as 1 as well, since isfinite rejects it.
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
    // At a limit the value can stay the same, for example Up at 20, and it is still written and
    // announced.
    m_seconds = stepped(m_seconds, delta);
    refresh();
    Q_EMIT secondsWritten(m_seconds);
    // Sent after refresh, so the accessible description already carries the new text when the
    // change is heard.
    QAccessibleValueChangeEvent changed(this, m_seconds);
    QAccessible::updateAccessibility(&changed);
}

void AIModeDeadlineStepper::refresh()
{
    const QString text = AIModeTexts::secondsLabel(m_seconds, AppLocale::current());
    m_value->setText(text);
    setAccessibleDescription(text);
    // Negated comparisons keep both buttons enabled when the value is not a number, because every
    // comparison with it is false. The next plus then gives 2.
    m_minus->setEnabled(!(m_seconds <= minimum));
    m_plus->setEnabled(!(m_seconds >= maximum));
}
