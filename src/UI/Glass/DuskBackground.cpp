/*
 * Picks one backdrop from the environment and keeps it as a child widget filling this one. Every
 * path goes through refresh, which asks BackdropChoice::choose for the current choice and either
 * adjusts the existing child or has rebuild replace it. With reduced transparency there is no
 * child, and this widget paints a solid colour itself.
 */
#include "UI/Glass/DuskBackground.h"

#include "UI/Glass/AuroraBackdrop.h"
#include "UI/Glass/DuskPhotoBackdrop.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GrainientBackdrop.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

double BackdropChoice::baseScrim(WindowBackgroundStyle style, WindowBackdropRole role)
{
    struct Bases
    {
        double window, onboarding, sheet;
    };
    // These values hold for a style outside the enumerators, which the switch would pass over.
    Bases bases{0.10, 0.10, 0.20};
    switch (style) {
    case WindowBackgroundStyle::aurora:
        bases = {0.16, 0.12, 0.20};
        break;
    case WindowBackgroundStyle::dusk:
        bases = {0.34, 0.25, 0.40};
        break;
    case WindowBackgroundStyle::velmora:
        bases = {0.10, 0.10, 0.20};
        break;
    case WindowBackgroundStyle::velmoraLight:
        bases = {0.16, 0.16, 0.24};
        break;
    }
    switch (role) {
    case WindowBackdropRole::window:
        return bases.window;
    case WindowBackdropRole::onboarding:
        return bases.onboarding;
    case WindowBackdropRole::sheet:
        return bases.sheet;
    }
    return bases.window;
}

BackdropChoice BackdropChoice::choose(std::optional<WindowBackgroundStyle> style, WindowTone tone,
                                      WindowBackdropRole role, bool reduceTransparency)
{
    // Reduced transparency outranks the style, and neither scrim nor palette is used.
    if (reduceTransparency)
        return {Kind::solidNight, 0, std::nullopt};
    const WindowBackgroundStyle chosen = style.value_or(WindowBackgroundStyle::velmora);
    const double d = double(tone.backgroundDim - 10) / 100.0;
    // A dim of 10 adds nothing and a lower one lightens the base. Dusk in a window at dim 30 gives
    // 0.20 + 0.34 = 0.54; a dusk sheet at dim 100 gives 0.90 + 0.40 = 1.30, held at 0.9 so the
    // backdrop still shows through.
    const double scrim = std::clamp(d + baseScrim(chosen, role), 0.0, 0.9);
    switch (chosen) {
    case WindowBackgroundStyle::aurora:
        return {Kind::aurora, scrim, std::nullopt};
    case WindowBackgroundStyle::dusk:
        return {Kind::duskPhoto, scrim, std::nullopt};
    case WindowBackgroundStyle::velmora:
        return {Kind::grainient, scrim, GlassTokens::Grainient::dark};
    case WindowBackgroundStyle::velmoraLight:
        return {Kind::grainient, scrim, GlassTokens::Grainient::light};
    }
    return {Kind::grainient, scrim, GlassTokens::Grainient::dark};
}

DuskBackground::DuskBackground(WindowBackdropRole role, bool vignette, QWidget *parent)
    : QWidget(parent)
    , m_role(role)
    , m_vignette(vignette)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    // Builds the first backdrop at once; the environment's signal is connected only when a show or
    // parent change reaches event().
    refresh();
}

bool DuskBackground::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        // The environment is looked up again for the widget's present place. The unique connection
        // keeps repeated shows from running refresh several times per change.
        connect(&GlassEnvironment::of(this), &GlassEnvironment::changed, this,
                &DuskBackground::refresh, Qt::UniqueConnection);
        refresh();
    }
    return QWidget::event(event);
}

void DuskBackground::refresh()
{
    const GlassEnvironment &environment = GlassEnvironment::of(this);
    const BackdropChoice next =
        BackdropChoice::choose(environment.windowBackgroundStyle(), environment.windowTone(),
                               m_role, environment.reduceTransparency());
    // A default choice already has the grainient kind, so without m_built a first grainient choice
    // would pass for unchanged and no child would be made.
    const bool sameKind = m_built && next.kind == m_choice.kind;
    m_choice = next;
    if (!sameKind) {
        rebuild();
        return;
    }
    // Keeping the child lets a new dim or tone apply without restarting its video or animation.
    // With the solid night m_backdrop is null, so all three casts fail and only the repaint
    // remains.
    if (auto *aurora = qobject_cast<AuroraBackdrop *>(m_backdrop))
        aurora->setScrim(next.scrim);
    else if (auto *dusk = qobject_cast<DuskPhotoBackdrop *>(m_backdrop))
        dusk->setScrim(next.scrim);
    else if (auto *gradient = qobject_cast<GrainientBackdrop *>(m_backdrop)) {
        gradient->setScrim(next.scrim);
        // Both velmora styles share the grainient kind, so moving between dark and light comes
        // through here. choose sets a palette whenever it returns that kind, which the dereference
        // relies on.
        gradient->setPalette(*next.palette);
    }
    update();
}

void DuskBackground::rebuild()
{
    m_built = true;
    // Switching the style removes the old backdrop (and its player) at once.
    delete m_backdrop;
    switch (m_choice.kind) {
    case BackdropChoice::Kind::solidNight:
        m_backdrop = nullptr;
        break;
    case BackdropChoice::Kind::aurora:
        m_backdrop = new AuroraBackdrop(m_choice.scrim, m_vignette, this);
        break;
    case BackdropChoice::Kind::duskPhoto:
        m_backdrop = new DuskPhotoBackdrop(m_choice.scrim, m_vignette, this);
        break;
    case BackdropChoice::Kind::grainient:
        m_backdrop = new GrainientBackdrop(*m_choice.palette, m_choice.scrim, this);
        break;
    }
    if (m_backdrop) {
        // resizeEvent sizes the child only on later resizes, and a child added to a visible parent
        // stays hidden until shown, so both are done here.
        m_backdrop->setGeometry(rect());
        m_backdrop->show();
    }
    update();
}

void DuskBackground::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_backdrop)
        m_backdrop->setGeometry(rect());
}

void DuskBackground::paintEvent(QPaintEvent *)
{
    if (m_choice.kind != BackdropChoice::Kind::solidNight)
        return;
    QPainter painter(this);
    paintBackdrop(painter);
}

void DuskBackground::paintBackdrop(QPainter &painter)
{
    // For the other kinds this draws nothing; a caller that wants their picture must paint the
    // widget from backdrop().
    if (m_choice.kind == BackdropChoice::Kind::solidNight)
        painter.fillRect(rect(), GlassColor::night);
}
