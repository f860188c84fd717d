#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Glass/GlassPlainButton.h"
#include "UI/Glass/GlassRowValue.h"
#include "UI/Glass/GlassSecureField.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassSlider.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct Window
{
    explicit Window(QSize size = {400, 200})
    {
        window.resize(size);
        layout = new QVBoxLayout(&window);
        environment = GlassEnvironment::install(&window);
    }
    template<typename W>
    W *add(W *widget, Qt::Alignment alignment = Qt::AlignLeft)
    {
        layout->addWidget(widget, 0, alignment);
        return widget;
    }
    void show()
    {
        layout->addStretch(1);
        window.show();
        layout->activate();
        QCoreApplication::processEvents();
    }
    QWidget window;
    QVBoxLayout *layout;
    GlassEnvironment *environment;
};

TEST(GlassSwitchInteraction, ClickFlipsWithSpringOrJumpWithReduceMotion)
{
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        Window w;
        w.environment->overrideReduceMotion(reduceMotion);
        auto *toggle = w.add(new GlassSwitch({false}));
        w.show();
        QSignalSpy toggled(toggle, &QAbstractButton::toggled);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(10, 14));
        EXPECT_TRUE(toggle->isChecked());
        EXPECT_EQ(toggled.count(), 1);
        if (reduceMotion) {
            EXPECT_DOUBLE_EQ(toggle->progress(), 1.0);
        } else {
            EXPECT_LT(toggle->progress(), 1.0) << "the knob slides";
            GlassAnimator::shared().advance(0.05);
            const double midway = toggle->progress();
            EXPECT_GT(midway, 0.0);
            GlassAnimator::shared().advance(2.0);
            EXPECT_DOUBLE_EQ(toggle->progress(), 1.0);
        }
        QTest::keyClick(toggle, Qt::Key_Space);
        EXPECT_FALSE(toggle->isChecked()) << "the keyboard toggles too";
    }
}

TEST(GlassSwitchInteraction, PresentedAsACheckBox)
{
    Window w;
    auto *toggle = w.add(new GlassSwitch({true}));
    toggle->setAccessibleName(QStringLiteral("Automatycznie kopiuj"));
    w.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_FALSE(accessible->state().checked);
    toggle->setChecked(true);
    EXPECT_TRUE(accessible->state().checked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(toggle->isChecked());
}

TEST(GlassToggleRowInteraction, OnlyTheSwitchReacts)
{
    Window w;
    auto *row = w.add(new GlassToggleRow(QStringLiteral("Zapisz transkrypcję"),
                                         QStringLiteral("Po zakończeniu nagrania"),
                                         QStringLiteral("folder"), false),
                      Qt::Alignment());
    w.show();
    QSignalSpy toggled(row, &GlassToggleRow::toggled);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->titleLabel()->geometry().center());
    QTest::mouseClick(row, Qt::LeftButton, {}, row->subtitleLabel()->geometry().center());
    EXPECT_FALSE(row->isOn());
    QTest::mouseClick(row->toggle(), Qt::LeftButton, {}, row->toggle()->rect().center());
    EXPECT_TRUE(row->isOn());
    EXPECT_EQ(toggled.count(), 1);
}

TEST(GlassButtonInteraction, DisabledButtonsIgnoreClicksAndHover)
{
    Window w;
    auto *button = w.add(new GlassButton(
        QStringLiteral("Pobierz"), {GlassButtonStyle::Kind::neutral, GlassButtonStyle::Size::small,
                                    GlassButtonStyle::Shape::capsule, false}));
    w.show();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(clicked.count(), 1);
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(clicked.count(), 1);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    const auto state = button->currentState();
    EXPECT_FALSE(state.enabled);
    EXPECT_NEAR(button->style().body(state).top.alphaF(), 0.14, 0.003) << "no hover boost";
}

TEST(GlassButtonInteraction, PressShrinksUnlessReduceMotion)
{
    for (const bool reduceMotion : {false, true}) {
        Window w;
        w.environment->overrideReduceMotion(reduceMotion);
        auto *button = w.add(new GlassButton(QStringLiteral("Dalej"), GlassButtonStyle{}));
        w.show();
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        GlassAnimator::shared().advance(1.0);
        EXPECT_DOUBLE_EQ(button->pressScale(), reduceMotion ? 1.0 : 0.97);
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        GlassAnimator::shared().advance(1.0);
        EXPECT_DOUBLE_EQ(button->pressScale(), 1.0);
    }
}

TEST(GlassSliderInteraction, ClicksDragsAndKeys)
{
    Window w({220, 100});
    auto *slider = w.add(new GlassSlider(0, 100, 1));
    slider->setFixedWidth(160);
    w.show();
    QSignalSpy changed(slider, &GlassSlider::valueChanged);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(159, 12));
    EXPECT_EQ(slider->value(), 99) << "159 of 160 points";
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(80, 2));
    EXPECT_EQ(slider->value(), 50) << "a click above the thin track counts";
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(0, 12));
    EXPECT_EQ(slider->value(), 0);

    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_TRUE(slider->isDragging());
    QMouseEvent drag(QEvent::MouseMove, QPointF(400, 12), slider->mapToGlobal(QPointF(400, 12)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &drag);
    EXPECT_EQ(slider->value(), 100) << "dragging past the end clamps";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(400, 12));
    EXPECT_FALSE(slider->isDragging());

    const qsizetype writes = changed.count();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(159, 12));
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(159, 12));
    EXPECT_EQ(changed.count(), writes + 1) << "an equal result writes nothing";

    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(slider->value(), 98);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(slider->value(), 100);
}

TEST(GlassSliderInteraction, StepBelowOneAndAccessibleWrites)
{
    Window w;
    auto *slider = w.add(new GlassSlider(0, 50, 0));
    EXPECT_EQ(slider->step(), 1);
    auto *stepped = w.add(new GlassSlider(0, 50, 5));
    w.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(stepped);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    QAccessibleValueInterface *value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->maximumValue().toDouble(), 50);
    value->setCurrentValue(512.0);
    EXPECT_EQ(stepped->value(), 50);
    value->setCurrentValue(23.4);
    EXPECT_EQ(stepped->value(), 25);
    value->setCurrentValue(-3.0);
    EXPECT_EQ(stepped->value(), 0);
    EXPECT_EQ(value->currentValue().toDouble(), 0);
}

TEST(GlassPickerInteraction, TapsWriteTheValueEvenWhenAlreadyChosen)
{
    Window w;
    auto *picker = w.add(new GlassSegmentedPicker(
        {{QStringLiteral("day"), QStringLiteral("Dzień"), std::nullopt},
         {QStringLiteral("week"), QStringLiteral("7 dni"), std::nullopt},
         {QStringLiteral("month"), QStringLiteral("30 dni"), std::nullopt}},
        QStringLiteral("nothing"), false));
    w.environment->overrideReduceMotion(true);
    w.show();
    EXPECT_FALSE(picker->pillRect().has_value()) << "no pill without a matching value";
    QSignalSpy written(picker, &GlassSegmentedPicker::selectionWritten);
    const QList<QRectF> rects = picker->segmentRects();
    QTest::mouseClick(picker, Qt::LeftButton, {}, rects[2].center().toPoint());
    EXPECT_EQ(picker->selection(), QVariant(QStringLiteral("month")));
    ASSERT_TRUE(picker->pillRect().has_value());
    EXPECT_EQ(*picker->pillRect(), rects[2]) << "with reduce motion the pill jumps";
    QTest::mouseClick(picker, Qt::LeftButton, {}, rects[2].center().toPoint());
    EXPECT_EQ(written.count(), 2);
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(written.count(), 2) << "the track's corner outside the capsules is no segment";

    w.environment->overrideReduceMotion(false);
    QTest::mouseClick(picker, Qt::LeftButton, {}, rects[0].center().toPoint());
    EXPECT_NE(*picker->pillRect(), rects[0]) << "the pill slides";
    GlassAnimator::shared().advance(2.0);
    EXPECT_EQ(*picker->pillRect(), rects[0]);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Right);
    EXPECT_EQ(picker->selection(), QVariant(QStringLiteral("week")));
}

TEST(GlassSecureFieldInteraction, EyeRevealsAndHidesKeepingTheText)
{
    Window w;
    auto *field =
        w.add(new GlassSecureField(QStringLiteral("Klucz API do AI"), QStringLiteral("abc")),
              Qt::Alignment());
    w.show();
    EXPECT_EQ(field->entry()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->eyeButton()->systemImage(), QStringLiteral("eye"));
    EXPECT_EQ(field->eyeButton()->toolTip(), QStringLiteral("Pokaż"));
    EXPECT_EQ(field->eyeButton()->size(), QSize(22, 22));
    QTest::mouseClick(field->eyeButton(), Qt::LeftButton);
    EXPECT_EQ(field->entry()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field->eyeButton()->systemImage(), QStringLiteral("eye.slash"));
    EXPECT_EQ(field->eyeButton()->toolTip(), QStringLiteral("Ukryj"));
    QTest::keyClicks(field->entry(), QStringLiteral("def"));
    QTest::mouseClick(field->eyeButton(), Qt::LeftButton);
    EXPECT_EQ(field->entry()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->text(), QStringLiteral("abcdef"));
    EXPECT_EQ(field->entry()->placeholderText(), QStringLiteral("Klucz API do AI"));
}

TEST(GlassMenuValueInteraction, ShowsTheValueLiterallyWithItsOwnChevron)
{
    Window w;
    auto *menu = w.add(new GlassMenuValue(QStringLiteral("Polski")));
    menu->menu()->addAction(QStringLiteral("Polski"));
    menu->menu()->addAction(QStringLiteral("English"));
    w.show();
    EXPECT_EQ(menu->value(), QStringLiteral("Polski"));
    EXPECT_EQ(menu->label()->chevron(), GlassRowValue::Chevron::down);
    EXPECT_EQ(menu->size(), menu->sizeHint());

    GlassRowValue longValue(QStringLiteral("Początek bardzo długiej wartości, która ma koniec"),
                            GlassRowValue::Chevron::right);
    const QString shown = longValue.label()->visibleLines(80).first();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Po")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("c")));
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << "cut in the middle";
}

} // namespace
