/*
 * Builds the onboarding page that names the default dictation key, offers a recorder for changing
 * it and lists three ways of using the key. All widgets are created once in the constructor from
 * the model's services, and the class holds no logic for updating them later. The recorder works
 * directly on the shared settings, so this page does not pass a new key on.
 */
#include "UI/Onboarding/ShortcutStep.h"

#include "App/Settings/AppSettings.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Hotkeys/HotkeyRecorderView.h"
#include "UI/Main/Settings/SessionWaysRow.h"
#include "UI/Onboarding/OnboardingModel.h"
#include "UI/Onboarding/OnboardingPieces.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("ShortcutStep", source);
}

} // namespace

// Only the first character is changed, so "Prawy Alt" is split into "P" and "rawy Alt" and becomes
// "prawy Alt", with the capital of the second word kept. An empty name stays empty.
QString ShortcutStep::subtitle(const QString &defaultKeyName)
{
    // Mid-sentence the key's name starts in lower case ("prawy Alt").
    const QString name = defaultKeyName.left(1).toLower() + defaultKeyName.mid(1);
    return text("Jeden skrót, dwa sposoby użycia. Domyślnie %1.").arg(name);
}

ShortcutStep::ShortcutStep(OnboardingModel &model, QWidget *parent)
    : QWidget(parent)
{
    const OnboardingServices &services = model.services();
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The service's callable is optional, and without it the built-in default is named. Either way
    // this is the default key, not the one currently set in the settings.
    const QString defaultName = services.defaultHotkey ? services.defaultHotkey().displayName()
                                                       : Hotkey::defaultHotkey().displayName();
    m_header = new OnboardingHeader(QStringLiteral("keyboard"), text("Skrót do dyktowania"),
                                    subtitle(defaultName), this);
    stack->addWidget(m_header);
    stack->addSpacing(20);
    stack->addWidget(new GlassRowSeparator(0, this));
    stack->addSpacing(8);
    stack->addWidget(new GlassRow(text("Skrót nagrywania"), std::nullopt,
                                  QStringLiteral("keyboard"), false, nullptr, this));
    auto *indent = new QHBoxLayout;
    indent->setContentsMargins(44, 0, 0, 0);
    m_recorder = new HotkeyRecorderView(services.settings, services.tapHotkey, nullptr, this);
    indent->addWidget(m_recorder, 1);
    stack->addLayout(indent);
    // The session row is added only when the services report Wayland; otherwise the layout goes
    // straight on to the separator.
    if (services.sessionWays.wayland) {
        auto *session = new QHBoxLayout;
        session->setContentsMargins(44, 8, 0, 0);
        session->addWidget(new SessionWaysRow(services.sessionWays, services.settings, this), 1);
        stack->addLayout(session);
    }
    stack->addSpacing(8);
    stack->addSpacing(8);
    stack->addWidget(new GlassRowSeparator(0, this));
    stack->addSpacing(8);
    // The table holds untranslated literals, and the loop below passes each title through text()
    // when the rows are built.
    const std::pair<const char *, const char *> rows[] = {
        {"Przytrzymaj, mów i puść: tekst wkleja się po zwolnieniu klawisza.", "hand.tap"},
        {"Naciśnij krótko: nagrywanie zostaje włączone, kolejne naciśnięcie je kończy.",
         "hand.point.up.left"},
        {"Dwa razy Esc podczas nagrywania anuluje bez wklejania.", "escape"},
    };
    for (const auto &[title, symbol] : rows)
        stack->addWidget(new GlassRow(text(title), std::nullopt, QString::fromLatin1(symbol), false,
                                      nullptr, this));
}
