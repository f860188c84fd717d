/*
 * Keeps a column of warning banners in step with settings, permissions, other running apps and the
 * local model's download. Each watched signal ends in refresh, which condenses the sources into a
 * Shape and compares it with the last one. A different Shape rebuilds every banner from scratch;
 * an equal one at most rewrites the model banner's text. After a rebuild, signatureChanged goes
 * out if the set of banners differs from the one last announced.
 */
#include "UI/Main/MainBanners.h"

#include "App/Settings/AppSettings.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Desktop/OldAppDetector.h"
#include "Platform/Desktop/Permissions.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Main/MainRouter.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

QColor MainBanner::color(Tone tone)
{
    return tone == Tone::warning ? GlassColor::warning : GlassColor::destructive;
}

MainBanner::MainBanner(const QString &symbol, Tone tone, const QString &text,
                       GlassSurfaceKind surface, const QList<GlassButton *> &actions,
                       QWidget *parent)
    : GlassSurfaceWidget(surface, GlassShape::roundedRectangle(18), withOpacity(color(tone), 0.5),
                         surface == GlassSurfaceKind::panel, parent)
    , m_tone(tone)
    , m_actions(actions)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(new GlassIconBadge(symbol, 28, color(tone), this), 0, Qt::AlignVCenter);
    m_label = new GlassLabel(text, GlassFont::face(QStringLiteral("Inter-Regular"), 14),
                             GlassColor::textPrimary, this);
    m_label->setWrapping(3);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    row->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The buttons from button() arrive without a parent. The banner adopts them here, so they are
    // destroyed with it.
    for (GlassButton *action : actions) {
        action->setParent(this);
        action->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        buttons->addWidget(action, 0, Qt::AlignVCenter);
    }
    row->addLayout(buttons);
    setAccessibleName(text);
}

QString MainBanner::text() const
{
    return m_label->text();
}

void MainBanner::setText(const QString &text)
{
    if (text == m_label->text())
        return;
    m_label->setText(text);
    // Follows the visible text, so a screen reader hears the current percent and not the one the
    // banner was built with.
    setAccessibleName(text);
}

GlassButton *MainBanner::button(const QString &title)
{
    return new GlassButton(title, GlassButtonStyle{GlassButtonStyle::Kind::neutral,
                                                   GlassButtonStyle::Size::small,
                                                   GlassButtonStyle::Shape::capsule, false});
}

// A failed download is reported as missing, so the user gets the same way to the models page. With
// a cloud engine the local model's state does not matter, and while it is being optimized or is
// ready there is nothing to tell.
std::optional<ModelBanner> ModelBanner::from(STTEngine engine,
                                             const LocalModelStore::Status &status)
{
    if (engine != STTEngine::local)
        return std::nullopt;
    using Kind = LocalModelStore::Status::Kind;
    switch (status.kind) {
    case Kind::downloading:
        return ModelBanner{ModelBanner::Kind::downloading, percentOf(status.fraction)};
    case Kind::failed:
    case Kind::missing:
        return ModelBanner{ModelBanner::Kind::missing, 0};
    case Kind::optimizing:
    case Kind::ready:
        return std::nullopt;
    }
    return std::nullopt;
}

int ModelBanner::percentOf(double fraction)
{
    // Has to come before the clamp, which would let a NaN through to lround, where the result is
    // unspecified. An infinite fraction also ends here and gives 0, not 100.
    if (!std::isfinite(fraction))
        return 0;
    // For example, 0.426 gives 43, 0.125 gives 12.5 and so 13, and 1.2 is clamped to 100.
    return int(std::lround(std::clamp(fraction, 0.0, 1.0) * 100));
}

QString ModelBanner::text() const
{
    if (kind == Kind::missing)
        return QCoreApplication::translate("MainBanners",
                                           "Model lokalny nie jest pobrany. Dyktowanie nie "
                                           "zadziała, dopóki go nie pobierzesz.");
    // Only %1 is replaced; the last percent sign stays as text, so 43 reads "Pobieram model...
    // 43%".
    return QCoreApplication::translate("MainBanners", "Pobieram model... %1%").arg(percent);
}

MainBanners::MainBanners(Sources sources, MainRouter &router, QWidget *parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_router(router)
    , m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(8);
    const auto again = [this] { refresh(); };
    connect(&m_sources.accessibility, &AccessibilityWatcher::trustedChanged, this, again);
    connect(&m_sources.permissions, &Permissions::suggestsRelaunchChanged, this, again);
    connect(&m_sources.oldApps, &OldAppDetector::runningChanged, this, again);
    connect(&m_sources.settings, &AppSettings::sttEngineChanged, this, again);
    connect(&m_sources.modelStore, &LocalModelStore::statusChanged, this, again);
    connect(&m_router, &MainRouter::selectionChanged, this, again);
    // Each failure shows the banner again, also after the user closed it.
    connect(&m_sources.settings, &AppSettings::saveErrorChanged, this, [this] {
        // Cleared before the refresh, since shape() reads the flag. If the banner is still open,
        // the Shape stays equal and nothing is rebuilt.
        m_unsavedSettingsClosed = false;
        refresh();
    });
    // m_shape is still empty here and so differs from any Shape: the first call always rebuilds,
    // and hides the widget when there is nothing to show.
    refresh();
}

std::optional<ModelBanner> MainBanners::modelBanner() const
{
    // The models page itself gets no model banner. This is why a change of the router's selection
    // also has to run refresh.
    if (m_router.selection() == MainSection::modele)
        return std::nullopt;
    return ModelBanner::from(m_sources.settings.sttEngine(), m_sources.modelStore.status());
}

// Coarser than Shape: it leaves out the relaunch button and the model banner's kind. When a
// missing model starts downloading, the banners are rebuilt, but modelBanner stays true and no
// signal follows.
BannerSignature MainBanners::signature() const
{
    return {!m_sources.accessibility.isTrusted(), !m_sources.oldApps.running().isEmpty(),
            modelBanner().has_value(), showsUnsavedSettings(), m_sources.storeTemporary};
}

bool MainBanners::showsUnsavedSettings() const
{
    return !m_unsavedSettingsClosed && m_sources.settings.saveError().has_value();
}

MainBanners::Shape MainBanners::shape() const
{
    Shape shape;
    shape.accessibility = !m_sources.accessibility.isTrusted();
    // Counts only while access is missing, because the relaunch button lives in that banner.
    // Otherwise a changed suggestion would rebuild the stack with nothing to show for it.
    shape.relaunch = shape.accessibility && m_sources.permissions.suggestsRelaunch();
    shape.oldApp = !m_sources.oldApps.running().isEmpty();
    if (const auto model = modelBanner())
        shape.model = model->kind;
    shape.settingsUnsaved = showsUnsavedSettings();
    shape.storeTemporary = m_sources.storeTemporary;
    return shape;
}

void MainBanners::refresh()
{
    const Shape now = shape();
    // The usual case during a download: going from 42 to 43 percent leaves the Shape equal, so
    // only the text changes and the banner's widgets survive.
    if (m_shape == now) {
        if (m_modelBanner)
            if (const auto model = modelBanner())
                m_modelBanner->setText(model->text());
        return;
    }
    // Stored before the rebuild, which emits signatureChanged: a receiver that causes another
    // refresh then meets the current Shape and does not start a second rebuild inside the first.
    m_shape = now;
    rebuild();
}

void MainBanners::rebuild()
{
    // Later: the click that caused the rebuild may still be running in a banner.
    for (MainBanner *banner : std::as_const(m_banners)) {
        // Out of the layout and hidden at once, so the old banners take no height beside the new
        // ones while they wait for deletion.
        m_stack->removeWidget(banner);
        banner->hide();
        banner->deleteLater();
    }
    m_banners.clear();
    // Must not keep pointing at a banner due for deletion, as refresh writes text through it.
    m_modelBanner = nullptr;
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("MainBanners", text);
    };
    const auto add = [this](MainBanner *banner) {
        m_stack->addWidget(banner);
        // Shown now, not from the call Qt queues for a child laid out in a
        // shown widget: the height the slide goes to is measured right after
        // this rebuild, and a banner still hidden then counts for nothing.
        banner->show();
        m_banners.append(banner);
    };

    // The order of these blocks is the order on screen, top to bottom. Each condition has to match
    // its field in shape(); one that is tested only here would not trigger a rebuild when it
    // changes.
    if (m_sources.storeTemporary) {
        GlassButton *open = MainBanner::button(tr("Otwórz folder danych"));
        connect(open, &QAbstractButton::clicked, this, [this] {
            if (m_sources.openDataFolder)
                m_sources.openDataFolder();
        });
        add(new MainBanner(QStringLiteral("exclamationmark.triangle"), MainBanner::Tone::danger,
                           tr("Nie udało się otworzyć biblioteki Velmory. Ta sesja działa na "
                              "bazie tymczasowej: nic, co teraz zapiszesz, nie zostanie "
                              "zachowane po zamknięciu aplikacji."),
                           GlassSurfaceKind::panel, {open}, this));
    }
    if (showsUnsavedSettings()) {
        GlassButton *close = MainBanner::button(tr("Zamknij"));
        connect(close, &QAbstractButton::clicked, this, [this] {
            // Hides the banner only until the next saveErrorChanged; the error in the settings
            // itself stays.
            m_unsavedSettingsClosed = true;
            refresh();
        });
        add(new MainBanner(QStringLiteral("exclamationmark.triangle"), MainBanner::Tone::danger,
                           tr("Nie udało się zapisać ustawień, więc ostatnia zmiana nie została "
                              "zachowana. Sprawdź, czy na dysku jest wolne miejsce."),
                           GlassSurfaceKind::panel, {close}, this));
    }
    if (!m_sources.accessibility.isTrusted()) {
        QList<GlassButton *> actions;
        if (m_sources.permissions.suggestsRelaunch()) {
            GlassButton *relaunch = MainBanner::button(tr("Uruchom ponownie"));
            connect(relaunch, &QAbstractButton::clicked, this, [this] {
                if (m_sources.relaunch)
                    m_sources.relaunch();
            });
            actions.append(relaunch);
        }
        GlassButton *request = MainBanner::button(tr("Włącz dostęp"));
        // Goes straight to the permissions object. The banner stays after the click and leaves
        // once trustedChanged reports the access.
        connect(request, &QAbstractButton::clicked, &m_sources.permissions,
                &Permissions::requestAccessibility);
        actions.append(request);
        add(new MainBanner(QStringLiteral("hand.raised"), MainBanner::Tone::danger,
                           tr("Brak uprawnienia Dostępność: skrót i wklejanie nie działają."),
                           GlassSurfaceKind::panel, actions, this));
    }
    if (!m_sources.oldApps.running().isEmpty()) {
        GlassButton *quit = MainBanner::button(tr("Zamknij starą wersję"));
        connect(quit, &QAbstractButton::clicked, &m_sources.oldApps, &OldAppDetector::quitOldApps);
        add(new MainBanner(
            QStringLiteral("exclamationmark.triangle"), MainBanner::Tone::warning,
            tr("Uruchomiona jest stara wersja aplikacji, która używa tego samego skrótu."),
            GlassSurfaceKind::panel, {quit}, this));
    }
    if (const auto model = modelBanner()) {
        QList<GlassButton *> actions;
        // A running download gets no button. If it fails, the kind changes from downloading to
        // missing, which alters the Shape, and the rebuild adds the button.
        if (model->kind == ModelBanner::Kind::missing) {
            GlassButton *go = MainBanner::button(tr("Przejdź do Modele"));
            connect(go, &QAbstractButton::clicked, this,
                    [this] { m_router.select(MainSection::modele); });
            actions.append(go);
        }
        m_modelBanner =
            new MainBanner(QStringLiteral("arrow.down.circle"), MainBanner::Tone::warning,
                           model->text(), GlassSurfaceKind::panel, actions, this);
        add(m_modelBanner);
    }
    // With no banners the whole widget hides, so a layout around it reserves no room for an empty
    // stack.
    setVisible(!m_banners.isEmpty());
    const BannerSignature now = signature();
    // Emitted last, when the new banners are in the layout and shown, so a receiver can measure
    // them. The constructor's first rebuild runs before anyone can connect; the starting state has
    // to be read from signature().
    if (now != m_signature) {
        m_signature = now;
        Q_EMIT signatureChanged(now);
    }
}
