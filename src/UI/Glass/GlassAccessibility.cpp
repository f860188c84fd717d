#include "UI/Glass/GlassAccessibility.h"

#include "UI/Glass/GlassSlider.h"
#include "UI/Glass/GlassSwitchStyle.h"

#include <QAccessibleWidget>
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

class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit SliderAccessible(GlassSlider *control)
        : QAccessibleWidget(control, QAccessible::Slider)
    {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return double(control()->value()); }
    void setCurrentValue(const QVariant &value) override
    {
        control()->setValueFromAccessibility(value.toDouble());
    }
    QVariant maximumValue() const override { return double(control()->upper()); }
    QVariant minimumValue() const override { return double(control()->lower()); }
    QVariant minimumStepSize() const override { return double(control()->step()); }

private:
    GlassSlider *control() const { return static_cast<GlassSlider *>(widget()); }
};

QHash<QString, GlassAccessibility::Maker> &registered()
{
    static QHash<QString, GlassAccessibility::Maker> makers;
    return makers;
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (const auto make = registered().value(className); make && object->isWidgetType()) {
        if (QAccessibleInterface *made = make(static_cast<QWidget *>(object)))
            return made;
    }
    // A section header is announced as a heading; its children stay reachable.
    if (className == QLatin1String("GlassSectionHeader"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Heading);
    if (className == QLatin1String("GlassSwitch"))
        return new SwitchAccessible(static_cast<GlassSwitch *>(object));
    if (className == QLatin1String("GlassSlider"))
        return new SliderAccessible(static_cast<GlassSlider *>(object));
    return nullptr;
}

} // namespace

void GlassAccessibility::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void GlassAccessibility::registerClass(const char *className, Maker make)
{
    install();
    registered().insert(QString::fromLatin1(className), make);
}
