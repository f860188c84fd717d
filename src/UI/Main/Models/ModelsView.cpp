/*
 * Builds the models page and keeps it in step with the settings, the account and the saved keys.
 * The page has two levels, basic and advanced; build throws away the content of one and creates
 * the other, and sync then fills in what depends on state. Controls write to AppSettings, whose
 * change signals lead back to sync, so a change made elsewhere takes the same path as a click.
 * Whether own keys exist is learned asynchronously on each show, or from the key sections of the
 * advanced level. Two springs drive the opening of the cloud block and the fade into the advanced
 * level.
 */
#include "UI/Main/Models/ModelsView.h"

#include "Account/AccountStore.h"
#include "App/Settings/AppSettings.h"
#include "Enhancement/OpenRouterModels.h"
#include "Networking/KeyStore.h"
#include "Support/DetachedTask.h"
#include "Transcription/LocalModelStore.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Main/Models/KeySections.h"
#include "UI/Main/Models/LanguagePicker.h"
#include "UI/Main/Models/LocalModelSection.h"
#include "UI/Main/Models/ModelPicker.h"
#include "UI/Main/Models/SourcePicker.h"
#include "UI/Main/Models/TestButtonRow.h"
#include "UI/Main/PageLayout.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolPage.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int textInset = 44;

// The panel has no parent yet; the layout it is added to takes it over.
GlassPanel *panel(const QString &title, const QString &symbol)
{
    auto *panel = new GlassPanel({});
    panel->addRow(new GlassSectionHeader(title, symbol));
    return panel;
}

// Used by both summaries. The button is also the context of the connection, so the callback goes
// away together with the button.
GlassButton *changeButton(CloudSource source, const std::function<void()> &onChange)
{
    auto *button = new GlassButton(source.kind == CloudSource::Kind::none
                                       ? QCoreApplication::translate("ModelsView", "Dodaj klucz")
                                       : QCoreApplication::translate("ModelsView", "Zmień"),
                                   GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral));
    QObject::connect(button, &QAbstractButton::clicked, button, onChange);
    return button;
}

} // namespace

// The third text repeats the wording changeButton uses for the same source, so a new wording
// belongs in both places.
CloudSummary::Texts CloudSummary::texts(CloudSource source)
{
    switch (source.kind) {
    case CloudSource::Kind::velmora:
        return {tr("Chmura Velmora, z Twojego konta"),
                tr("Nagrania idą do transkrypcji przez Velmora. Gdy chmura nie odpowie, Velmora "
                   "użyje modelu lokalnego, jeśli jest pobrany."),
                tr("Zmień")};
    case CloudSource::Kind::ownKey:
        return {tr("Twój klucz API chmury"),
                tr("Nagrania idą z Twojego komputera prosto do dostawcy chmury. Gdy chmura nie "
                   "odpowie, Velmora użyje modelu lokalnego, jeśli jest pobrany."),
                tr("Zmień")};
    case CloudSource::Kind::none:
        return {tr("Brak klucza i konta: chmura jeszcze nie działa"),
                tr("Do tego czasu Velmora przepisuje nagrania na tym komputerze, modelem "
                   "lokalnym."),
                tr("Dodaj klucz")};
    }
    return {};
}

CloudSummary::CloudSummary(CloudSource source, std::function<void()> onChange, QWidget *parent)
    : QWidget(parent)
{
    const Texts t = texts(source);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_row = new GlassRow(tr("Transkrypcja w chmurze"), t.subtitle, QStringLiteral("cloud"), false,
                         changeButton(source, onChange), this);
    column->addWidget(m_row);
    column->addWidget(PageLayout::inset(new ToolCaption(t.caption), textInset));
}

// Falls back to the id, so the summary has something to show before the list is fetched or when
// the chosen model is not in it.
QString AISummary::modelName(const QList<OpenRouterModel> &models, const QString &id)
{
    for (const OpenRouterModel &model : models) {
        if (model.id == id)
            return model.name;
    }
    return id;
}

// The model's name appears just for an own key. With the account the row names Velmora AI instead,
// whatever model is set.
QString AISummary::subtitle(CloudSource source, const QString &modelName)
{
    switch (source.kind) {
    case CloudSource::Kind::velmora:
        return tr("Velmora AI, z Twojego konta");
    case CloudSource::Kind::ownKey:
        return tr("%1, przez Twój klucz API do AI").arg(modelName);
    case CloudSource::Kind::none:
        return tr("Brak klucza i konta: AI jeszcze nie działa");
    }
    return {};
}

AISummary::AISummary(CloudSource source, const OpenRouterModels &models, const QString &model,
                     std::function<void()> onChange, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_row = new GlassRow(tr("Model"), subtitle(source, modelName(models.models(), model)),
                         QStringLiteral("brain"), false, changeButton(source, onChange), this);
    column->addWidget(m_row);
}

// The page and its signal connections are set up first, as build adds its content to m_page and
// ends in a sync.
ModelsView::ModelsView(const PageContext &context, ModelsPageServices services, QWidget *parent)
    : QWidget(parent)
    , m_settings(context.settings)
    , m_openUrl(context.openUrl)
    , m_services(std::move(services))
    , m_levelPicker(new SettingsLevelPicker(SettingsLevel::basic))
    , m_cloudReveal(new SpringValue(0, engineSpring, this))
    , m_levelFade(new SpringValue(1, engineSpring, this))
{
    connect(m_cloudReveal, &SpringValue::changed, this, &ModelsView::showCloudBlock);
    connect(m_levelFade, &SpringValue::changed, this, &ModelsView::showLevelFade);
    m_page = new ToolPage(tr("Silnik, który zamienia mowę na tekst, i opcjonalne poprawianie "
                             "przez AI."),
                          m_levelPicker, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_page);
    connect(m_levelPicker, &SettingsLevelPicker::levelChosen, this, &ModelsView::setLevel);

    AppSettings &settings = m_settings;
    // One loop can connect these because the signals share one signature; a signal with another
    // argument list would need a connect of its own.
    for (auto signal : {&AppSettings::sttEngineChanged, &AppSettings::sttVelmoraChanged,
                        &AppSettings::aiVelmoraChanged, &AppSettings::aiEnabledChanged,
                        &AppSettings::aiModelChanged})
        connect(&settings, signal, this, &ModelsView::sync);
    // The AI summary shows the bare id until the list arrives, then this sync replaces it with the
    // name.
    connect(&m_services.openRouterModels, &OpenRouterModels::modelsChanged, this,
            &ModelsView::sync);
    connect(&m_services.modelStore, &LocalModelStore::hasLegacyParakeetChanged, this,
            &ModelsView::sync);
    // Signing in or out changes what both levels offer.
    connect(&m_services.account, &AccountStore::stateChanged, this, &ModelsView::accountChanged);
    build();
}

QUrl ModelsView::elevenLabsKeysURL()
{
    static const QUrl url(QStringLiteral("https://elevenlabs.io/app/settings/api-keys"));
    return url;
}

QUrl ModelsView::openRouterKeysURL()
{
    static const QUrl url(QStringLiteral("https://openrouter.ai/settings/keys"));
    return url;
}

// Any account state other than signedIn counts as no relay.
bool ModelsView::relayAvailable() const
{
    return m_services.account.state().kind == AccountStore::State::Kind::signedIn;
}

// Combines three inputs: the account, the last known answer about an own key, and the user's
// preference for the relay. It is worked out on every call, so nothing has to be invalidated when
// one of them changes.
CloudSource ModelsView::speechRoute() const
{
    return CloudSource::resolve(relayAvailable(), m_hasOwnCloudKey, m_settings.sttVelmora());
}

CloudSource ModelsView::aiRoute() const
{
    return CloudSource::resolve(relayAvailable(), m_hasOwnAIKey, m_settings.aiVelmora());
}

// The picker is set before the early return because showAdvanced also comes through here, without
// a click on the picker. Choosing the current level again keeps the widgets and what was typed
// into them.
void ModelsView::setLevel(SettingsLevel level)
{
    m_levelPicker->setLevel(level);
    if (level == m_level)
        return;
    m_level = level;
    build();
}

// The order matters: the spring jumps to 0 before the new content has an effect, since
// showLevelFade removes the effect whenever the spring is at rest. The effect starts at 0 so that
// the content is not seen at full strength before the first step of the spring.
void ModelsView::showAdvanced()
{
    if (m_level == SettingsLevel::advanced)
        return;
    m_levelFade->setTarget(0, false);
    setLevel(SettingsLevel::advanced);
    auto *fade = new QGraphicsOpacityEffect;
    fade->setOpacity(0);
    m_content->setGraphicsEffect(fade);
    m_levelFade->setTarget(1, true);
}

// Runs on each change of the fade spring. Content without an effect, such as a level chosen in the
// picker, is left alone.
void ModelsView::showLevelFade()
{
    auto *fade =
        m_content ? qobject_cast<QGraphicsOpacityEffect *>(m_content->graphicsEffect()) : nullptr;
    if (!fade)
        return;
    if (!m_levelFade->isMoving()) {
        // Taking the effect off also deletes it, so `fade` must not be used after this.
        m_content->setGraphicsEffect(nullptr); // at rest the panels draw themselves
        return;
    }
    fade->setOpacity(std::clamp(m_levelFade->value(), 0.0, 1.0));
}

void ModelsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns. The keys are read again just when the application itself shows the page.
    if (!event->spontaneous())
        detachTask([this] { return checkKeys(this, m_services.keyStore); });
}

// The page may be destroyed while a load is waiting, so it is held by a QPointer and touched only
// after the check below. The key store is passed on its own because it outlives the page and is
// needed before that check.
QCoro::Task<> ModelsView::checkKeys(QPointer<ModelsView> self, KeyStore &keyStore)
{
    const auto cloud = co_await keyStore.load(QString::fromLatin1(KeyStore::elevenLabsAccount),
                                              KeySection::loadTimeout);
    const auto ai = co_await keyStore.load(QString::fromLatin1(KeyStore::openRouterAccount),
                                           KeySection::loadTimeout);
    if (!self)
        co_return;
    self->m_hasOwnCloudKey = isSavedKey(cloud.value());
    self->m_hasOwnAIKey = isSavedKey(ai.value());
    self->sync();
    // The fetch comes after both answers are stored, as aiRoute depends on them. The fetch in
    // buildBasic may have run before the keys were known.
    self->fetchModelsWhenRouted();
    Q_EMIT self->keysChecked();
}

// The advanced level is left out because its ModelPicker is told about the route through setRouted
// and fetches by itself. The task captures the model list and not the page, so it may outlive the
// page.
void ModelsView::fetchModelsWhenRouted()
{
    // The AI summary names the chosen model from the list; with no route
    // to the AI service nothing is fetched unasked.
    if (m_level == SettingsLevel::basic && aiRoute().kind != CloudSource::Kind::none)
        detachTask([&models = m_services.openRouterModels] { return models.refresh(false); });
}

// Each level creates just its own widgets, so the pointers are cleared first and those of the
// other level stay null. Code that can run on either level has to check m_level or the pointer
// before using one.
void ModelsView::build()
{
    m_enginePicker = nullptr;
    m_engineRows = nullptr;
    m_cloudBlock = nullptr;
    m_cloudRows = nullptr;
    // With no remembered state the next syncEngine shows the cloud block as it is, without
    // animation.
    m_cloudShown.reset();
    m_cloudSeparator = nullptr;
    m_localModel = nullptr;
    m_legacySeparator = nullptr;
    m_legacyRow = nullptr;
    m_aiModesPanel = nullptr;
    m_aiToggle = nullptr;
    m_aiRows = nullptr;
    m_sourcePicker = nullptr;
    m_sourceSeparator = nullptr;
    m_localCaption = nullptr;
    m_modelPicker = nullptr;
    m_cloudKey = nullptr;
    m_aiKey = nullptr;
    m_cloudSummary = nullptr;
    m_aiSummary = nullptr;
    // The call may come from a button inside the old content, by way of showAdvanced, so that
    // content is hidden now and deleted once control is back in the event loop.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = m_level == SettingsLevel::basic ? buildBasic() : buildAdvanced();
    m_page->addSection(m_content);
    sync();
}

// The advanced widgets are updated in place and not rebuilt, so signing in or out does not discard
// the key sections. The basic level needs nothing more than the sync.
void ModelsView::accountChanged()
{
    if (m_level == SettingsLevel::advanced) {
        const bool relay = relayAvailable();
        m_sourcePicker->setVisible(relay);
        m_sourceSeparator->setVisible(relay);
        m_cloudKey->setRelayAvailable(relay);
        m_aiKey->setRelayAvailable(relay);
    }
    sync();
}

QWidget *ModelsView::buildBasic()
{
    AppSettings &settings = m_settings;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    GlassPanel *engine = panel(tr("Silnik mowy"), QStringLiteral("waveform"));
    m_enginePicker = new GlassSegmentedPicker(
        {{int(STTEngine::local), tr("Lokalnie"), QStringLiteral("cpu")},
         {int(STTEngine::elevenLabs), tr("Chmura"), QStringLiteral("cloud")}},
        int(settings.sttEngine()), false);
    m_enginePicker->setAccessibleName(tr("Silnik"));
    // The captured reference is bound to the AppSettings object itself, so the handler stays valid
    // after this function returns. It just writes the setting; the cloud block follows through
    // sttEngineChanged and syncEngine.
    connect(
        m_enginePicker, &GlassSegmentedPicker::selectionWritten, this,
        [&settings](const QVariant &value) { settings.setSttEngine(STTEngine(value.toInt())); });
    engine->addRow(m_enginePicker);
    auto *rows = new QWidget;
    m_engineRows = new QVBoxLayout(rows);
    m_engineRows->setContentsMargins(0, 0, 0, 0);
    m_engineRows->setSpacing(14);
    // The cloud rows get a widget of their own so that showCloudBlock can limit their height. The
    // separator is part of it and closes along with the summary, which syncEngine inserts above it
    // at index 0.
    m_cloudBlock = new QWidget;
    m_cloudRows = new QVBoxLayout(m_cloudBlock);
    m_cloudRows->setContentsMargins(0, 0, 0, 0);
    m_cloudRows->setSpacing(14);
    m_cloudSeparator = new GlassRowSeparator;
    m_cloudRows->addWidget(m_cloudSeparator);
    m_engineRows->addWidget(m_cloudBlock);
    m_localModel = new LocalModelSection(m_services.modelStore, m_services.speechDetector,
                                         settings.sttEngine() == STTEngine::elevenLabs);
    m_engineRows->addWidget(m_localModel);
    m_legacySeparator = new GlassRowSeparator;
    m_engineRows->addWidget(m_legacySeparator);
    m_legacyRow = new LegacyParakeetRow(m_services.modelStore);
    m_engineRows->addWidget(m_legacyRow);
    m_engineRows->addWidget(new GlassRowSeparator);
    m_engineRows->addWidget(new LanguagePicker(settings));
    engine->addRow(rows);
    column->addWidget(engine);

    if (m_services.aiModesPanel) {
        m_aiModesPanel = m_services.aiModesPanel(content);
        if (m_aiModesPanel)
            column->addWidget(m_aiModesPanel);
    }

    GlassPanel *ai = panel(tr("Poprawianie przez AI"), QStringLiteral("sparkles"));
    m_aiToggle = new GlassToggleRow(tr("Poprawiaj transkrypcję przez AI"), std::nullopt,
                                    QStringLiteral("wand.and.stars"), settings.aiEnabled());
    connect(m_aiToggle, &GlassToggleRow::toggled, this,
            [&settings](bool on) { settings.setAiEnabled(on); });
    ai->addRow(m_aiToggle);
    ai->addRow(new GlassRowSeparator);
    // A container for the summary alone: syncAISummary replaces the summary again and again, and
    // this keeps its place above the test button.
    auto *aiRows = new QWidget;
    m_aiRows = new QVBoxLayout(aiRows);
    m_aiRows->setContentsMargins(0, 0, 0, 0);
    m_aiRows->setSpacing(14);
    ai->addRow(aiRows);
    // The model is read through a function when it is needed, so a test uses the current setting
    // and not the one from the time of building.
    ai->addRow(new TestButtonRow(m_services.enhancer, [&settings] { return settings.aiModel(); }));
    column->addWidget(ai);
    fetchModelsWhenRouted();
    return content;
}

QWidget *ModelsView::buildAdvanced()
{
    AppSettings &settings = m_settings;
    const bool relay = relayAvailable();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    GlassPanel *cloud = panel(tr("Transkrypcja w chmurze"), QStringLiteral("cloud"));
    cloud->addRow(
        PageLayout::inset(new ToolCaption(tr("Własne klucze są opcjonalne. Z kluczem nagrania i "
                                             "tekst idą z Twojego komputera prosto do dostawcy, a "
                                             "klucz zostaje w pęku kluczy.")),
                          4, 4));
    // The picker and its separator are created even without an account, so accountChanged can show
    // them later without a rebuild. They are added to the panel before setVisible, because showing
    // a widget that has no parent would open it as a window.
    m_sourcePicker = new SourcePicker(settings.sttVelmora(), m_hasOwnCloudKey, tr("Chmura Velmora"),
                                      [&settings](bool on) { settings.setSttVelmora(on); });
    m_sourceSeparator = new GlassRowSeparator;
    cloud->addRow(m_sourcePicker);
    cloud->addRow(m_sourceSeparator);
    m_sourcePicker->setVisible(relay);
    m_sourceSeparator->setVisible(relay);
    // The section reports whether a key is saved. The answer is kept in the page, so it still
    // holds for speechRoute after a return to the basic level.
    m_cloudKey = new ElevenLabsSection(
        m_services.keyStore, m_services.elevenLabs, settings, relay,
        [this](bool has) {
            m_hasOwnCloudKey = has;
            sync();
        },
        m_openUrl);
    cloud->addRow(m_cloudKey);
    m_localCaption = new ToolCaption(
        tr("Teraz dyktujesz lokalnie. Chmurę włączysz w zakładce Podstawowe, w Silniku mowy."));
    cloud->addRow(PageLayout::inset(m_localCaption, textInset));
    column->addWidget(cloud);

    GlassPanel *ai = panel(tr("Klucz i model AI"), QStringLiteral("sparkles"));
    m_aiKey = new OpenRouterKeySection(
        m_services.keyStore, m_services.enhancer, m_services.openRouterModels, settings, relay,
        [this](bool has) {
            m_hasOwnAIKey = has;
            sync();
        },
        m_openUrl);
    ai->addRow(m_aiKey);
    ai->addRow(new GlassRowSeparator);
    // The models are hidden in one case: signed in without an own AI key, where the relay is the
    // only route. Signed out they are shown with or without a key.
    m_modelPicker =
        new ModelPicker(m_services.openRouterModels, settings, relay, !relay || m_hasOwnAIKey);
    ai->addRow(m_modelPicker);
    ai->addRow(new TestButtonRow(m_services.enhancer, [&settings] { return settings.aiModel(); }));
    column->addWidget(ai);
    return content;
}

// Safe to repeat: it derives the widgets' state from the settings, the account and the two key
// flags. The early return matters because the advanced pointers used below are null on the basic
// level.
void ModelsView::sync()
{
    if (m_level == SettingsLevel::basic) {
        syncEngine();
        syncAISummary();
        return;
    }
    const bool relay = relayAvailable();
    m_sourcePicker->setInputs(m_settings.sttVelmora(), m_hasOwnCloudKey);
    // The caption sits in the wrapper made by PageLayout::inset. Hiding the wrapper removes its
    // margins too, where hiding the caption would leave a gap.
    m_localCaption->parentWidget()->setVisible(m_settings.sttEngine() == STTEngine::local);
    m_modelPicker->setAvailability(relay, !relay || m_hasOwnAIKey);
    m_modelPicker->setRouted(relay || m_hasOwnAIKey);
}

void ModelsView::syncEngine()
{
    const bool cloud = m_settings.sttEngine() == STTEngine::elevenLabs;
    m_enginePicker->setSelection(int(m_settings.sttEngine()));
    // The summary is built anew on each sync because its texts are fixed when it is created and
    // the route may have changed. One still closing is removed first, so that switching back
    // quickly does not show two.
    if (cloud) {
        delete m_closingSummary;
        delete m_cloudSummary;
        m_cloudSummary = new CloudSummary(speechRoute(), [this] { showAdvanced(); });
        m_cloudRows->insertWidget(0, m_cloudSummary);
    } else if (m_cloudSummary) {
        // It stays in sight while the block closes over it.
        m_closingSummary = m_cloudSummary;
        m_cloudSummary = nullptr;
    }
    // A new engine opens or closes the block; the first look shows it as it is.
    const bool changed = m_cloudShown && *m_cloudShown != cloud;
    // After a build the remembered state is empty, so the block appears at once. Going from true
    // to false counts as a change, and the spring runs down to 0.
    m_cloudShown = cloud;
    m_cloudReveal->setTarget(cloud ? 1.0 : 0.0, changed);
    // Called directly as well, since a newly built block needs its height and visibility even when
    // the spring already stands at its target.
    showCloudBlock();
    m_localModel->setShowsCloudNote(cloud);
    const bool legacy = m_services.modelStore.hasLegacyParakeet();
    m_legacySeparator->setVisible(legacy);
    m_legacyRow->setVisible(legacy);
}

// While the spring moves, the block's height is capped at a share of its natural height: 120 at
// 0.25 gives 30. At rest the cap is lifted, so text that wraps differently later can still grow,
// and a closed block is hidden and loses its old summary.
void ModelsView::showCloudBlock()
{
    if (!m_cloudBlock)
        return;
    const double amount = m_cloudReveal->value();
    if (!m_cloudReveal->isMoving()) {
        m_cloudBlock->setMaximumHeight(QWIDGETSIZE_MAX);
        m_cloudBlock->setVisible(amount > 0);
        if (amount <= 0)
            delete m_closingSummary;
        return;
    }
    // Its rows wrap: the height it will take at the panel's width.
    const int width = m_cloudBlock->parentWidget() ? m_cloudBlock->parentWidget()->width() : 0;
    // The parent's width is used because a hidden block has not been laid out at its real width.
    // Without a usable width the size hint has to do.
    const int natural = m_cloudRows->hasHeightForWidth() && width > 0
                            ? m_cloudRows->totalHeightForWidth(width)
                            : m_cloudRows->sizeHint().height();
    // A spring may swing below 0, and a widget cannot have a negative maximum height.
    m_cloudBlock->setMaximumHeight(std::max(0, int(std::lround(natural * amount))));
    m_cloudBlock->show();
}

void ModelsView::syncAISummary()
{
    m_aiToggle->setOn(m_settings.aiEnabled());
    if (m_aiSummary) {
        // Hiding takes the old summary out of the layout at once, so the two are not shown
        // together until the deferred deletion happens.
        m_aiSummary->hide();
        m_aiSummary->deleteLater();
        m_aiSummary = nullptr;
    }
    m_aiSummary = new AISummary(aiRoute(), m_services.openRouterModels, m_settings.aiModel(),
                                [this] { showAdvanced(); });
    m_aiRows->addWidget(m_aiSummary);
}
