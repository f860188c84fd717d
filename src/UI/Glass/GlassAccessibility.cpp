/*
 * Supplies Qt's accessibility layer with interfaces for custom-drawn widgets. Once `install` has
 * run, Qt passes each class name it looks up to `factory`, which tries registered makers first,
 * then the kit's own switch, header and adjustable types. The interfaces keep no copy of the
 * control's state: queries read the live widget, and actions from assistive technology are passed
 * back to it.
 */
#include "UI/Glass/GlassAccessibility.h"

#include "UI/Glass/GlassSwitchStyle.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <QHash>

namespace {

class SwitchAccessible : public QAccessibleWidget
{
public:
    explicit SwitchAccessible(GlassSwitch *control)
        : QAccessibleWidget(control, QAccessible::CheckBox)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = control()->isChecked();
        return s;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString &name) override
    {
        if (name == toggleAction() && control()->isEnabled())
            control()->click();
    }

private:
    GlassSwitch *control() const { return static_cast<GlassSwitch *>(widget()); }
};

class AdjustableAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    AdjustableAccessible(QWidget *control, GlassAdjustable *adjustable)
        : QAccessibleWidget(control, QAccessible::Slider)
        , m_adjustable(adjustable)
    {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The class has two polymorphic bases, and a void pointer loses its type, so the cast must
        // pick the value interface's own subobject; a bare `this` would point at the wrong base.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value) {
            const QString text = m_adjustable->adjustableText();
            return text.isEmpty() ? QString::number(m_adjustable->adjustableValue()) : text;
        }
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return m_adjustable->adjustableValue(); }
    void setCurrentValue(const QVariant &value) override
    {
        if (widget()->isEnabled())
            m_adjustable->setAdjustableValue(value.toDouble());
    }
    QVariant maximumValue() const override { return m_adjustable->adjustableMaximum(); }
    QVariant minimumValue() const override { return m_adjustable->adjustableMinimum(); }
    QVariant minimumStepSize() const override { return m_adjustable->adjustableStep(); }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
    }
    void doAction(const QString &name) override
    {
        // Both actions go through `setCurrentValue`, so a disabled control ignores them. The sum
        // is not limited to the range here: value 9.5 with step 1 passes 10.5 on to
        // `setAdjustableValue`.
        const double step = m_adjustable->adjustableStep();
        if (name == increaseAction())
            setCurrentValue(m_adjustable->adjustableValue() + step);
        else if (name == decreaseAction())
            setCurrentValue(m_adjustable->adjustableValue() - step);
        else
            QAccessibleWidget::doAction(name);
    }

private:
    GlassAdjustable *m_adjustable;
};

QHash<QString, GlassAccessibility::Maker> &registered()
{
    // Built on first use, so a registration made during static initialisation elsewhere still
    // finds a constructed table.
    static QHash<QString, GlassAccessibility::Maker> makers;
    return makers;
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Registered makers come before the built-in cases and can replace them. The widget check has
    // to precede the cast, since Qt asks about plain objects too; a maker that answers null falls
    // through to the cases below.
    if (const auto make = registered().value(className); make && object->isWidgetType()) {
        if (QAccessibleInterface *made = make(static_cast<QWidget *>(object)))
            return made;
    }
    // A section header is announced as a heading; its children stay reachable.
    if (className == QLatin1String("GlassSectionHeader"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Heading);
    if (className == QLatin1String("GlassSwitch"))
        return new SwitchAccessible(static_cast<GlassSwitch *>(object));
    // Asked for the most derived class first.
    if (auto *adjustable = dynamic_cast<GlassAdjustable *>(object))
        return new AdjustableAccessible(static_cast<QWidget *>(object), adjustable);
    // Null lets Qt go on to other factories and then to the name of the superclass.
    return nullptr;
}

} // namespace

void GlassAccessibility::install()
{
    // The static initialiser runs once, so repeated calls do not add the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void GlassAccessibility::valueChanged(QWidget *control, double value)
{
    QAccessibleValueChangeEvent event(control, value);
    QAccessible::updateAccessibility(&event);
}

void GlassAccessibility::registerClass(const char *className, Maker make)
{
    install();
    // The key must equal the meta-object's class name, namespace included. Registering a name
    // again replaces its maker.
    registered().insert(QString::fromLatin1(className), make);
}
