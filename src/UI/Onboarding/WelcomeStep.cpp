/*
 * Builds the first onboarding screen and the language switch at its foot. The step stacks its
 * widgets in one column and hands clicks on the start button straight to the model. The switch
 * turns a pick into a stored preference, then asks for a relaunch if that service is set, and
 * finally puts its picker back. It keeps a reference to the model, which must outlive it.
 */
#include "UI/Onboarding/WelcomeStep.h"

#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Onboarding/OnboardingModel.h"
#include "UI/Onboarding/OnboardingPieces.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

// Both classes look their strings up under the one context "WelcomeStep"; a string with no
// translation there appears as its Polish source.
QString text(const char *source)
{
    return QCoreApplication::translate("WelcomeStep", source);
}

} // namespace

OnboardingLanguageSwitch::OnboardingLanguageSwitch(OnboardingModel &model, AppLanguage running,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_running(running)
{
    const QString systemCode = AppLanguages::systemCode(model.services().systemLanguages);
    // Each segment carries its language as an int in a QVariant, and the slot below casts it back,
    // so both ends must keep to that type.
    m_picker = new GlassSegmentedPicker(
        {{QVariant::fromValue(int(AppLanguage::polish)),
          AppLanguages::title(AppLanguage::polish, systemCode), std::nullopt},
         {QVariant::fromValue(int(AppLanguage::english)),
          AppLanguages::title(AppLanguage::english, systemCode), std::nullopt}},
        QVariant::fromValue(int(running)), false, this);
    m_picker->setAccessibleName(text("Język aplikacji"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_picker);
    connect(m_picker, &GlassSegmentedPicker::selectionWritten, this, [this](const QVariant &value) {
        choose(AppLanguage(value.toInt()));
        // The switch shows the running language until the restart.
        m_picker->setSelection(QVariant::fromValue(int(m_running)));
    });
}

// When the system's languages resolve to English, picking English stores `system`, while picking
// Polish stores `polish`.
AppLanguage OnboardingLanguageSwitch::preferenceFor(AppLanguage picked,
                                                    const QStringList &systemLanguages)
{
    return rawValue(picked) == AppLanguages::systemCode(systemLanguages) ? AppLanguage::system
                                                                         : picked;
}

AppLanguage OnboardingLanguageSwitch::runningLanguage(const QString &runningCode)
{
    // The match is exact: "en" gives English, but "en_US" or an empty code gives Polish.
    return runningCode == QLatin1String("en") ? AppLanguage::english : AppLanguage::polish;
}

void OnboardingLanguageSwitch::choose(AppLanguage picked)
{
    // Picking the running language neither writes a preference nor restarts, whatever was stored
    // before.
    if (picked == m_running)
        return;
    const OnboardingServices &services = m_model.services();
    AppLanguages::setPreference(preferenceFor(picked, services.systemLanguages),
                                services.languageDefaults);
    // Runs after the preference is stored, so that the restarted application can find it. With no
    // relaunch service the pick is still stored.
    if (services.relaunchForLanguage)
        services.relaunchForLanguage();
}

WelcomeStep::WelcomeStep(OnboardingModel &model, QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(40, 0, 40, 18);
    stack->setSpacing(0);
    // This stretch and the one above the switch share the spare height equally, which centres the
    // content in the space over the switch.
    stack->addStretch(1);
    stack->addWidget(new OnboardingWordmark(132, this), 0, Qt::AlignHCenter);

    stack->addSpacing(10);
    auto *sentence =
        new GlassLabel(text("Mów, a tekst pojawia się tam, gdzie piszesz."),
                       GlassFont::ui(18, QFont::Normal), GlassColor::textPrimary, this);
    sentence->setWrapping();
    sentence->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    sentence->setShadow(0.35, 6, 1);
    sentence->setFixedWidth(460);
    stack->addWidget(sentence, 0, Qt::AlignHCenter);

    stack->addSpacing(28);
    m_waveform = new OnboardingWaveform(15, 3, 4, 30, this);
    stack->addWidget(m_waveform, 0, Qt::AlignHCenter);

    stack->addSpacing(30);
    m_start = new GlassButton(text("Zaczynamy"), QStringLiteral("arrow.right"),
                              {GlassButtonStyle::Kind::accent, GlassButtonStyle::Size::large,
                               GlassButtonStyle::Shape::capsule, false},
                              this);
    m_start->setMinimumWidth(168);
    connect(m_start, &QAbstractButton::clicked, &model, &OnboardingModel::advance);
    stack->addWidget(m_start, 0, Qt::AlignHCenter);

    stack->addSpacing(16);
    auto *setup = new GlassLabel(
        text("Konfiguracja zajmie około minuty. Wszystko działa lokalnie na tym komputerze."),
        GlassFont::face(QStringLiteral("Inter-Regular"), 12), GlassColor::textSecondary, this);
    setup->setWrapping();
    setup->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setup->setShadow(0.35, 6, 1);
    // Added without an alignment, so the label spans the column between the 40 px margins and
    // wraps there; the labels and widgets above keep their own width.
    stack->addWidget(setup);

    stack->addStretch(1);
    m_switch = new OnboardingLanguageSwitch(
        model, OnboardingLanguageSwitch::runningLanguage(AppLanguages::runningCode()), this);
    stack->addWidget(m_switch, 0, Qt::AlignHCenter);
}
