/*
 * Builds the onboarding page where the user downloads the local speech model, picks the
 * transcription language and may turn to the cloud instead. The constructor lays the three parts
 * out once; after that showStatus() rebuilds the status and the action button whenever the model
 * store or the speech detector signals a change. The static text functions turn a state into words
 * without touching a widget. Language and engine choices go straight to the shared settings, while
 * a typed key reaches the key store when it is submitted.
 */
#include "UI/Onboarding/ModelStep.h"

#include "App/Base/AppLanguage.h"
#include "App/Settings/AppSettings.h"
#include "Networking/KeyStore.h"
#include "Support/DetachedTask.h"
#include "Transcription/TranscriptionLanguages.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSecureField.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/MainBanners.h"
#include "UI/Main/PageLayout.h"
#include "UI/Onboarding/OnboardingModel.h"
#include "UI/Onboarding/OnboardingPieces.h"
#include "UI/Recorder/RecorderLanguageOptions.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QString text(const char *source)
{
    // A free function has no tr() of its own, so the context is named by hand. Translations must
    // carry these strings under the same context, or the source text is shown.
    return QCoreApplication::translate("ModelStep", source);
}

QFont small()
{
    return GlassFont::face(QStringLiteral("Inter-Regular"), 12);
}

constexpr GlassButtonStyle smallButton{GlassButtonStyle::Kind::neutral,
                                       GlassButtonStyle::Size::small,
                                       GlassButtonStyle::Shape::capsule, false};

// A row that works as one button: the cloud section's header.
class PressableRow : public QWidget
{
public:
    // The callback must not be empty, as it is called without a check.
    PressableRow(std::function<void()> pressed, QWidget *parent)
        : QWidget(parent)
        , m_pressed(std::move(pressed))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release counts only inside the row, so a press can be called off by moving the
        // pointer out before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_pressed();
    }

private:
    std::function<void()> m_pressed;
};

} // namespace

QString ModelStep::languageName(const QString &code, const QLocale &locale)
{
    return RecorderLanguageOptions::name(code, locale);
}

QString ModelStep::languageValue(const QString &stored, const QLocale &locale)
{
    // "auto" is caught before the name lookup because it stands for detection and not for a
    // language. An empty setting is shown under the name of "pl".
    if (stored == QLatin1String("auto"))
        return text("Wykrywaj automatycznie");
    return languageName(stored.isEmpty() ? QStringLiteral("pl") : stored, locale);
}

int ModelStep::percent(double fraction)
{
    // Uses the banner's own conversion, so that the same fraction reads as the same number in both
    // places.
    return ModelBanner::percentOf(fraction);
}

QString ModelStep::statusText(const LocalModelStore::Status &status)
{
    using Kind = LocalModelStore::Status::Kind;
    switch (status.kind) {
    case Kind::downloading:
        // Only %1 is replaced and the last percent sign stays: a percentage of 42 ends the text
        // with "42%".
        return text("Pobieram model... %1%").arg(percent(status.fraction));
    case Kind::optimizing:
        return text("Optymalizuję model dla Twojego komputera (jednorazowo, do kilku minut)");
    case Kind::ready:
        return {};
    case Kind::failed:
        // The store's message is shown as it stands, so its wording is what the user reads.
        return status.message;
    case Kind::missing:
        return text("Model nie jest jeszcze pobrany. Pobranie zajmuje chwilę, potem działa bez "
                    "internetu.");
    }
    // Reached only by a value outside the listed kinds. Without a default case, the compiler can
    // warn when a new kind is not handled.
    return {};
}

std::optional<QString> ModelStep::speechDetectorLine(const SpeechDetectorStatus::State &state)
{
    using Kind = SpeechDetectorStatus::State::Kind;
    switch (state.kind) {
    case Kind::missing:
        // No value means that no line is made at all, so the ready view then holds the badge
        // alone.
        return std::nullopt;
    case Kind::loading:
        return text("Wykrywanie mowy do spotkań: pobieram...");
    case Kind::ready:
        return text("Wykrywanie mowy do spotkań: gotowe");
    case Kind::failed:
        return text("Wykrywanie mowy do spotkań: nie pobrano (%1)").arg(state.message);
    }
    return std::nullopt;
}

std::optional<QString> ModelStep::actionTitle(const LocalModelStore::Status &status)
{
    using Kind = LocalModelStore::Status::Kind;
    if (status.kind == Kind::missing)
        return text("Pobierz model");
    if (status.kind == Kind::failed)
        return text("Spróbuj ponownie");
    // While the model is downloading, being optimized or ready there is no title, and showStatus()
    // then makes no button. A running download can thus not be started a second time from this
    // page.
    return std::nullopt;
}

ModelStep::ModelStep(OnboardingModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    const OnboardingServices &services = model.services();
    // Comes before the connections below, so a signal raised during this call does not reach the
    // page. The showStatus() call at the end reads whatever state the store has by then.
    services.modelStore.refresh();

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new OnboardingHeader(
        QStringLiteral("cpu"), text("Model rozpoznawania mowy"),
        text("Model lokalny działa w całości na Twoim komputerze: bez internetu, bez wysyłania "
             "nagrań."),
        this));
    stack->addSpacing(20);
    stack->addWidget(new GlassRowSeparator(0, this));
    stack->addSpacing(8);
    stack->addWidget(makeModelRow());
    // Each of these parts gets 8 pixels, a separator and 8 pixels more ahead of it. They are built
    // in list order, so a further part needs only its maker added here.
    for (QWidget *(ModelStep::*make)() :
         {&ModelStep::makeLanguageRow, &ModelStep::makeCloudSection}) {
        stack->addSpacing(8);
        stack->addWidget(new GlassRowSeparator(0, this));
        stack->addSpacing(8);
        stack->addWidget((this->*make)());
    }

    connect(&services.modelStore, &LocalModelStore::statusChanged, this, &ModelStep::showStatus);
    // The detector's line is part of the model's ready view, so a change of either one rebuilds
    // the same widgets.
    connect(&services.speechDetector, &SpeechDetectorStatus::stateChanged, this,
            &ModelStep::showStatus);
    // Must follow makeModelRow(), which creates the two slots filled here.
    showStatus();
}

QWidget *ModelStep::makeModelRow()
{
    auto *row = new QWidget(this);
    row->setMinimumHeight(46);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 6, 4, 6);
    line->setSpacing(12);
    line->addWidget(new GlassIconBadge(QStringLiteral("waveform.badge.mic"), 32, std::nullopt, row),
                    0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new GlassLabel(QStringLiteral("Whisper large-v3 turbo"),
                                    GlassFont::face(QStringLiteral("Inter-SemiBold"), 14),
                                    GlassColor::textPrimary, row));
    title->addWidget(new GlassBadge(text("Lokalnie"), std::nullopt, GlassBadge::Tone::accent, row));
    title->addWidget(
        new GlassBadge(text("ok. 1,6 GB"), std::nullopt, GlassBadge::Tone::neutral, row));
    title->addStretch(1);
    column->addLayout(title);
    // Left empty here; showStatus() puts one view into it and replaces that view as a whole at
    // each change.
    m_statusSlot = new QVBoxLayout;
    m_statusSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_statusSlot);
    line->addLayout(column, 1);
    // The button is made as a child of this widget, and showStatus() reaches the layout through
    // it, so the widget must keep a layout even while no button is shown.
    m_actionSlot = new QWidget(row);
    auto *actionLayout = new QHBoxLayout(m_actionSlot);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    line->addWidget(m_actionSlot, 0, Qt::AlignVCenter);
    return row;
}

void ModelStep::showStatus()
{
    // One copy serves the text, the colours and the button, so that they all describe the same
    // moment even if the store moves on.
    const LocalModelStore::Status status = m_model.services().modelStore.status();
    using Kind = LocalModelStore::Status::Kind;
    // The old parts go later: the download button's click may have brought
    // this about.
    PageLayout::retire(m_statusSlot, m_statusView);
    m_statusView = new QWidget(this);
    // These pointers led into the view just retired. Each case below sets only the ones it builds,
    // so the rest must be null and not point at widgets on their way out.
    m_statusText = nullptr;
    m_progress = nullptr;
    m_readyBadge = nullptr;
    auto *view = new QVBoxLayout(m_statusView);
    view->setContentsMargins(0, 0, 0, 0);
    view->setSpacing(6);
    switch (status.kind) {
    case Kind::downloading: {
        // The track is added here and the text only after the switch, which puts the bar above its
        // percentage.
        m_progress = new OnboardingProgressTrack(status.fraction, 5, m_statusView);
        m_progress->setMaximumWidth(320);
        view->addWidget(m_progress);
        m_statusText =
            new GlassLabel(statusText(status), small(), GlassColor::textSecondary, m_statusView);
        // Gives the view as a whole the text with the percentage as its accessible name, since the
        // bar alone carries no words.
        m_statusView->setAccessibleName(m_statusText->text());
        break;
    }
    case Kind::optimizing:
        m_statusText =
            new GlassLabel(statusText(status), small(), GlassColor::textSecondary, m_statusView);
        m_statusText->setWrapping();
        break;
    case Kind::ready: {
        // Ready shows a badge in place of a text: m_statusText stays null, and the shared step
        // after the switch adds nothing.
        m_readyBadge = new GlassBadge(text("Model gotowy do pracy"), QStringLiteral("checkmark"),
                                      GlassBadge::Tone::success, m_statusView);
        view->addWidget(m_readyBadge, 0, Qt::AlignLeft);
        // The detector is read only here, so its loading or failure stays out of sight until the
        // model itself is ready.
        const SpeechDetectorStatus::State detector = m_model.services().speechDetector.state();
        if (const auto line = speechDetectorLine(detector)) {
            using DetectorKind = SpeechDetectorStatus::State::Kind;
            const QColor colour = detector.kind == DetectorKind::ready ? GlassColor::success
                                  : detector.kind == DetectorKind::failed
                                      ? GlassColor::destructive
                                      : GlassColor::textSecondary;
            auto *detectorLine = new GlassLabel(*line, small(), colour, m_statusView);
            detectorLine->setWrapping();
            view->addWidget(detectorLine);
        }
        break;
    }
    case Kind::failed: {
        auto *failure = new QHBoxLayout;
        failure->setSpacing(6);
        failure->addWidget(new GlassSymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                               GlassColor::destructive, m_statusView),
                           0, Qt::AlignTop);
        m_statusText =
            new GlassLabel(statusText(status), small(), GlassColor::destructive, m_statusView);
        m_statusText->setWrapping();
        // The text shares a line with the warning symbol, so it goes into this inner layout and
        // not straight into the view.
        failure->addWidget(m_statusText, 1);
        view->addLayout(failure);
        break;
    }
    case Kind::missing:
        m_statusText =
            new GlassLabel(statusText(status), small(), GlassColor::textSecondary, m_statusView);
        m_statusText->setWrapping();
        break;
    }
    // A failure text already sits in its own row beside the symbol. Adding it again would pull it
    // out of that row.
    if (m_statusText && status.kind != Kind::failed)
        view->addWidget(m_statusText);
    m_statusSlot->addWidget(m_statusView);

    PageLayout::retire(m_actionSlot->layout(), m_action);
    // Stays null in the states without a title, where no new button takes the place of the old
    // one.
    m_action = nullptr;
    if (const auto title = actionTitle(status)) {
        // Only a missing or a failed model has a title, so the second symbol always goes with
        // trying again.
        const QString symbol = status.kind == Kind::missing ? QStringLiteral("arrow.down.circle")
                                                            : QStringLiteral("arrow.clockwise");
        m_action = new GlassButton(*title, symbol, smallButton, m_actionSlot);
        // The click handler keeps a reference to the store, so the store must outlive this page.
        // The page does not hold the task it starts; what comes of it is shown through
        // statusChanged.
        LocalModelStore &store = m_model.services().modelStore;
        connect(m_action, &QAbstractButton::clicked, this,
                [&store] { detachTask([&] { return store.download(); }); });
        m_actionSlot->layout()->addWidget(m_action);
    }
}

QWidget *ModelStep::makeLanguageRow()
{
    AppSettings &settings = m_model.services().settings;
    // Taken once, so the menu's titles and the later updates of the shown value use the same
    // locale for as long as the row lives.
    const QLocale locale = AppLocale::current();
    m_language = new GlassMenuValue(languageValue(settings.language(), locale), this);
    m_language->setAccessibleName(text("Język transkrypcji"));
    QMenu *menu = m_language->menu();
    auto *group = new QActionGroup(menu);
    const auto add = [&](const QString &title, const QString &code) {
        QAction *action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(settings.language() == code);
        action->setData(code);
        // An action group is exclusive by default, so choosing one language unchecks the one
        // before.
        group->addAction(action);
        // A user's choice raises triggered but setChecked() does not, so the handler further down
        // can move the check mark without writing the setting back.
        connect(action, &QAction::triggered, this,
                [&settings, code] { settings.setLanguage(code); });
    };
    add(text("Wykrywaj automatycznie"), QStringLiteral("auto"));
    menu->addSeparator();
    for (const QLatin1StringView code : TranscriptionLanguages::codes)
        add(languageName(QString(code), locale), QString(code));
    // Keeps the shown value and the check marks right when the language is changed elsewhere. With
    // the menu value as context, the connection ends together with the widget it updates.
    connect(&settings, &AppSettings::languageChanged, m_language, [this, &settings, locale] {
        m_language->setValue(languageValue(settings.language(), locale));
        for (QAction *action : m_language->menu()->actions())
            action->setChecked(action->data().toString() == settings.language());
    });
    return new GlassRow(text("Język transkrypcji"), std::nullopt, QStringLiteral("globe"), false,
                        m_language, this);
}

QWidget *ModelStep::makeCloudSection()
{
    const OnboardingServices &services = m_model.services();
    AppSettings &settings = services.settings;
    auto *section = new QWidget(this);
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    // The handler reads m_cloudExpanded at the time of the click, so each click flips the current
    // state.
    auto *header = new PressableRow([this] { setCloudExpanded(!m_cloudExpanded); }, section);
    auto *headerLine = new QVBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    m_chevron =
        new GlassSymbolView(QStringLiteral("chevron.down"), 12, GlassColor::textSecondary, header);
    auto *row = new GlassRow(text("Użyj chmury"), std::nullopt, QStringLiteral("cloud"), false,
                             m_chevron, header);
    // The row covers the whole header and would be the target of the clicks. Passing them through
    // lets the header get them and act as one button.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerLine->addWidget(row);
    m_cloudButton = header;
    stack->addWidget(header);

    m_cloudContent = new QWidget(section);
    auto *content = new QVBoxLayout(m_cloudContent);
    content->setContentsMargins(44, 0, 0, 4);
    content->setSpacing(12);
    auto *explanation = new GlassLabel(
        text("Transkrypcja w chmurze wysyła nagranie na serwer. Gdy chmura zawiedzie, Velmora "
             "wraca do modelu lokalnego."),
        small(), GlassColor::textSecondary, m_cloudContent);
    explanation->setWrapping();
    content->addWidget(explanation);
    // There are three cases: an own key brings the message that it is stored, an account without a
    // key brings nothing extra, and neither brings the entry field. Only the last sets m_keyEntry,
    // and the switch's enabled state below depends on it, so this block must come first.
    const bool hasKey = hasStoredSecret(KeyStore::elevenLabsAccount);
    if (hasKey) {
        m_keyMessage = new GlassLabel(text("Klucz jest zapisany w pęku kluczy."), small(),
                                      GlassColor::textSecondary, m_cloudContent);
        content->addWidget(m_keyMessage);
    } else if (!hasStoredSecret(KeyStore::velmoraAccount)) {
        content->addWidget(makeKeyEntry());
    }
    m_cloudToggle = new GlassToggleRow(text("Transkrybuj w chmurze zamiast lokalnie"), std::nullopt,
                                       std::nullopt, settings.sttEngine() == STTEngine::elevenLabs,
                                       m_cloudContent);
    // Connected after the switch got its first state through the constructor, so building the page
    // does not write the engine setting.
    connect(m_cloudToggle, &GlassToggleRow::toggled, this, [&settings](bool on) {
        settings.setSttEngine(on ? STTEngine::elevenLabs : STTEngine::local);
    });
    // If the cloud is already chosen while no secret is stored, the switch stays usable, so that
    // the user can still go back to the local model.
    content->addWidget(m_cloudToggle);
    // The cloud needs an account or an own key: the switch waits for one.
    m_cloudToggle->setEnabled(!m_keyEntry || m_cloudToggle->isOn());
    stack->addWidget(m_cloudContent);
    // Needs the header, the chevron and the content, so it comes last. The section starts open
    // when the cloud is in use and closed otherwise.
    setCloudExpanded(settings.sttEngine() == STTEngine::elevenLabs);
    return section;
}

bool ModelStep::hasStoredSecret(const char *account) const
{
    const auto stored = m_model.services().keyStore.read(QString::fromLatin1(account));
    // A read without a value and a value of nothing but blanks both count as no secret.
    return stored.value && !stored.value->trimmed().isEmpty();
}

QWidget *ModelStep::makeKeyEntry()
{
    m_keyEntry = new QWidget(m_cloudContent);
    auto *stack = new QVBoxLayout(m_keyEntry);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    m_cloudNeeds = new GlassLabel(
        text("Chmura potrzebuje konta Velmora albo własnego klucza ElevenLabs (klucz zrobisz na "
             "elevenlabs.io, w ustawieniach konta, w części API Keys). Wklej go tutaj; konto "
             "połączysz później w Ustawieniach, w części Konto."),
        small(), GlassColor::warning, m_keyEntry);
    m_cloudNeeds->setWrapping();
    stack->addWidget(m_cloudNeeds);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    m_keyField = new GlassSecureField(text("Klucz API ElevenLabs"), {}, m_keyEntry);
    line->addWidget(m_keyField, 1);
    m_saveKey = new GlassButton(text("Zapisz klucz"), smallButton, m_keyEntry);
    // The field starts empty, so there is nothing to save yet. Typing three spaces leaves the
    // button disabled, while " abc" enables it.
    m_saveKey->setEnabled(false);
    line->addWidget(m_saveKey, 0, Qt::AlignVCenter);
    stack->addLayout(line);
    connect(m_keyField, &GlassSecureField::textEdited, this,
            [this](const QString &typed) { m_saveKey->setEnabled(!typed.trimmed().isEmpty()); });
    // Return reaches the slot even while the button is disabled, which is why saveCloudKey()
    // checks for an empty key itself.
    connect(m_keyField->entry(), &QLineEdit::returnPressed, this, &ModelStep::saveCloudKey);
    connect(m_saveKey, &QAbstractButton::clicked, this, &ModelStep::saveCloudKey);
    return m_keyEntry;
}

void ModelStep::saveCloudKey()
{
    // Blanks around a pasted key are dropped, so " abc " is stored as "abc".
    const QString key = m_keyField->text().trimmed();
    if (key.isEmpty())
        return;
    m_model.services().keyStore.set(key, QString::fromLatin1(KeyStore::elevenLabsAccount));
    // Hidden and not deleted: the signal being handled comes from a widget inside it, and its
    // place in the layout is still needed below.
    m_keyEntry->hide();
    m_keyMessage = new GlassLabel(text("Klucz jest zapisany w pęku kluczy."), small(),
                                  GlassColor::textSecondary, m_cloudContent);
    // The cast relies on makeCloudSection() giving this widget a QVBoxLayout; the two must change
    // together.
    auto *content = static_cast<QVBoxLayout *>(m_cloudContent->layout());
    // The message takes the index of the hidden entry and pushes it down: with the explanation at
    // 0 and the entry at 1, the message becomes 1 and the entry 2, still ahead of the switch.
    content->insertWidget(content->indexOf(m_keyEntry), m_keyMessage);
    m_cloudToggle->setEnabled(true);
    // Hiding the entry takes the focus away from the field or button just used, so it moves on to
    // the switch. The switch must be enabled first, because a disabled widget cannot take focus.
    m_cloudToggle->toggle()->setFocus(Qt::OtherFocusReason);
}

void ModelStep::setCloudExpanded(bool expanded)
{
    m_cloudExpanded = expanded;
    m_cloudContent->setVisible(expanded);
    m_cloudButton->setAccessibleName(text("Użyj chmury"));
    // The chevron shows the state only as a picture, so the description puts it into words for
    // screen readers and must be renewed at every change.
    m_cloudButton->setAccessibleDescription(expanded ? text("Rozwinięte") : text("Zwinięte"));
    if (auto *chevron = qobject_cast<GlassSymbolView *>(m_chevron))
        chevron->setSystemImage(expanded ? QStringLiteral("chevron.up")
                                         : QStringLiteral("chevron.down"));
}
