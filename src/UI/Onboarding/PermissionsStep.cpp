/*
 * Builds the onboarding page that shows the microphone and the accessibility bus as rows with a
 * badge, an optional hint and buttons, plus a third row while an old version of the application
 * runs. The static functions turn a state into its texts; rebuild() reads the current states from
 * the model's services and recreates the rows through makeRow(). refresh() never touches the rows
 * itself: it asks the services to read again, and their change signals lead back to rebuild(). The
 * poll timer that drives refresh() runs from the show event to the hide event, so a hidden page
 * does not poll.
 */
#include "UI/Onboarding/PermissionsStep.h"

#include "Platform/Desktop/OldAppDetector.h"
#include "Platform/Desktop/Permissions.h"
#include "Platform/Logging/UILog.h"
#include "Support/DetachedTask.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Onboarding/AccessibilityBusCheck.h"
#include "UI/Onboarding/OnboardingModel.h"
#include "UI/Onboarding/OnboardingPieces.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A free function has no tr() of its own, so the translation context is named here. It has to stay
// the same as the context in the translation files, or the Polish source text is shown as is.
QString text(const char *source)
{
    return QCoreApplication::translate("PermissionsStep", source);
}

const QString checkmark = QStringLiteral("checkmark");
const QString exclamation = QStringLiteral("exclamationmark");

// Shared by both permissions so that a granted state looks the same in either row. It has no hint,
// so makeRow() adds no second line.
PermissionStatus granted()
{
    return {text("Przyznano"), checkmark, GlassBadge::Tone::success, std::nullopt};
}

constexpr GlassButtonStyle smallButton{GlassButtonStyle::Kind::neutral,
                                       GlassButtonStyle::Size::small,
                                       GlassButtonStyle::Shape::capsule, false};

} // namespace

// Only the restricted and denied states carry a hint, and both use the danger tone, which makes
// makeRow() draw that hint in the destructive colour.
PermissionStatus PermissionsStep::microphoneStatus(MicrophonePermission::Status status)
{
    using Status = MicrophonePermission::Status;
    switch (status) {
    case Status::NotDetermined:
        return {text("Wymagane"), exclamation, GlassBadge::Tone::warning, std::nullopt};
    case Status::Restricted:
        return {text("Zablokowane"), QStringLiteral("lock"), GlassBadge::Tone::danger,
                text("Zablokowane przez ograniczenia systemu.")};
    case Status::Denied:
        return {text("Odmówiono"), QStringLiteral("xmark"), GlassBadge::Tone::danger,
                text("Włącz mikrofon w ustawieniach dźwięku.")};
    case Status::Authorized:
        return granted();
    }
    // Reached only by a value that matches no case above. With no default label, the compiler can
    // still warn when an enumerator is added and not handled.
    return {text("Nieznany stan"), std::nullopt, GlassBadge::Tone::neutral, std::nullopt};
}

// The enabled state wins over the relaunch suggestion: (true, true) gives the granted badge,
// (false, true) the relaunch hint and (false, false) the instructions for turning the bus on.
PermissionStatus PermissionsStep::accessibilityStatus(bool enabled, bool suggestsRelaunch)
{
    // Dictation works without the bus on X11; only reading the edited text needs it.
    if (enabled)
        return granted();
    if (suggestsRelaunch)
        return {text("Opcjonalne"), std::nullopt, GlassBadge::Tone::neutral,
                text("Nadal wyłączone. Po włączeniu uruchom aplikację ponownie.")};
    return {text("Opcjonalne"), std::nullopt, GlassBadge::Tone::neutral,
            text("Włącz ułatwienia dostępu pulpitu, np. gsettings set "
                 "org.gnome.desktop.interface toolkit-accessibility true, albo czytnik ekranu.")};
}

// The default branch covers the restricted and denied states, where the system settings are opened
// instead of a request being made. rebuild() picks the action from the same status, not from the
// title, so a new state has to be handled in both places.
QStringList PermissionsStep::microphoneActions(MicrophonePermission::Status status)
{
    switch (status) {
    case MicrophonePermission::Status::Authorized:
        return {};
    case MicrophonePermission::Status::NotDetermined:
        return {text("Zezwól")};
    default:
        return {text("Otwórz ustawienia")};
    }
}

// rebuild() does not call this function; it appends the same titles under the same conditions and
// in the same order. A change to the titles or their order has to be made in both.
QStringList PermissionsStep::accessibilityActions(bool enabled, bool suggestsRelaunch)
{
    if (enabled)
        return {};
    if (suggestsRelaunch)
        return {text("Uruchom ponownie"), text("Zezwól")};
    return {text("Zezwól")};
}

PermissionsStep::PermissionsStep(OnboardingModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new OnboardingHeader(
        QStringLiteral("lock.shield"), text("Dwa uprawnienia"),
        text("Bez mikrofonu Velmora Cię nie usłyszy. Skrót i wklejanie działają w sesji X11 "
             "bez dodatkowych uprawnień."),
        this));
    stack->addSpacing(20);
    stack->addWidget(new GlassRowSeparator(0, this));
    stack->addSpacing(8);
    // A layout of its own for the rows lets rebuild() empty it completely without touching the
    // header and separator above.
    m_list = new QVBoxLayout;
    m_list->setSpacing(10);
    stack->addLayout(m_list);

    const OnboardingServices &services = model.services();
    // Connected before the first refresh, so that a change signalled during it is not missed.
    // m_list has to exist by now, because rebuild() uses it.
    connect(&services.permissions, &Permissions::changed, this, &PermissionsStep::rebuild);
    connect(&services.oldApps, &OldAppDetector::runningChanged, this, &PermissionsStep::rebuild);
    connect(&model.accessibilityBus(), &AccessibilityBusCheck::changed, this,
            &PermissionsStep::rebuild);
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &PermissionsStep::refresh);
    services.permissions.refresh();
    // The old applications are refreshed here but not in the timed refresh(); later changes reach
    // the page through runningChanged.
    services.oldApps.refresh();
    model.accessibilityBus().refresh();
    // Called directly because the page needs its first rows even when none of the refreshes
    // signals a change.
    rebuild();
}

void PermissionsStep::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first tick comes one interval, 1000 ms, after the page is shown.
    m_poll.start();
}

void PermissionsStep::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_poll.stop();
}

void PermissionsStep::refresh()
{
    m_model.services().permissions.refresh();
    m_model.accessibilityBus().refresh();
}

// Throws away every row and builds the list again from the current states. Button pointers
// obtained earlier from rows() must not be kept across this call.
void PermissionsStep::rebuild()
{
    // takeAt() hands the layout item to the caller, and deleting that item does not delete its
    // widget, so both are released here. The widget goes through deleteLater() because a button's
    // action may signal a change at once, and this code would then run inside the click of a
    // button it is removing.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_rows.clear();
    const OnboardingServices &services = m_model.services();
    // Copied so that the click handler keeps its own callable. It may be empty, which is why it is
    // tested at the click.
    const auto open = services.openSettings;

    const MicrophonePermission::Status microphone = services.permissions.microphone();
    QList<std::pair<QString, std::function<void()>>> micActions;
    Permissions &permissions = services.permissions;
    for (const QString &title : microphoneActions(microphone)) {
        // The list holds at most one title, so the status alone decides the action: undetermined
        // asks for the microphone, while denied and restricted open the sound input page.
        if (microphone == MicrophonePermission::Status::NotDetermined)
            micActions.append({title, [&permissions] {
                                   detachTask([&] { return permissions.requestMicrophone(); });
                               }});
        else
            micActions.append({title, [open] {
                                   if (open)
                                       open(SettingsPages::Page::soundInput);
                               }});
    }
    m_list->addWidget(makeRow(QStringLiteral("mic"), text("Mikrofon"),
                              text("Do nagrywania Twojego głosu. Dźwięk jest przetwarzany "
                                   "lokalnie, nic nie wychodzi z tego komputera bez Twojej zgody."),
                              microphoneStatus(microphone), micActions));

    AccessibilityBusCheck &bus = m_model.accessibilityBus();
    const bool enabled = bus.isEnabled();
    const bool relaunch = bus.suggestsRelaunch();
    QList<std::pair<QString, std::function<void()>>> busActions;
    // An empty relaunch callable can be stored here, since makeRow() tests each action before
    // calling it.
    if (!enabled && relaunch)
        busActions.append({text("Uruchom ponownie"), services.relaunch});
    if (!enabled)
        busActions.append({text("Zezwól"), [&bus] { bus.request(); }});
    m_list->addWidget(makeRow(QStringLiteral("hand.raised"), text("Dostępność"),
                              text("Skrót i wklejanie działają bez niej. Przez szynę dostępności "
                                   "Velmora czyta tekst, który poprawiasz po wklejeniu (żeby "
                                   "uczyć się z poprawek) albo zaznaczasz do poprawy, i znajduje "
                                   "karty rozmów w przeglądarce."),
                              accessibilityStatus(enabled, relaunch), busActions));

    // Every microphone state other than authorized is logged as "not granted", including one not
    // asked for yet.
    qCDebug(Log::ui(), "Onboarding permissions: microphone %s, accessibility bus %s",
            microphone == MicrophonePermission::Status::Authorized ? "granted" : "not granted",
            enabled ? "on" : "off");

    OldAppDetector &oldApps = services.oldApps;
    if (!oldApps.running().isEmpty()) {
        // When the detector has no name to give, a general phrase fills the %1 in the explanation.
        const QString name = oldApps.oldAppName().value_or(text("poprzednia aplikacja"));
        m_list->addWidget(makeRow(
            QStringLiteral("exclamationmark.triangle"), text("Stara wersja aplikacji"),
            text("Uruchomiona jest stara wersja (%1). Obie używają tego samego skrótu, więc "
                 "nagranie i wklejenie zdarzyłyby się dwa razy.")
                .arg(name),
            {text("Uruchomiona"), exclamation, GlassBadge::Tone::warning, std::nullopt},
            {{text("Zamknij starą wersję"), [&oldApps] { oldApps.quitOldApps(); }}}));
    }
}

// Builds one row and also appends its view to m_rows, so the order of the calls in rebuild() is
// the order that rows() reports. The caller has to add the returned widget to the list layout.
QWidget *PermissionsStep::makeRow(const QString &symbol, const QString &title,
                                  const QString &explanation, const PermissionStatus &status,
                                  const QList<std::pair<QString, std::function<void()>>> &actions)
{
    auto *row = new QWidget(this);
    auto *stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 4, 0, 4);
    stack->setSpacing(6);

    auto *trailing = new QWidget(row);
    auto *controls = new QHBoxLayout(trailing);
    controls->setContentsMargins(8, 0, 0, 0);
    controls->setSpacing(10);
    controls->addWidget(new GlassBadge(status.chip, status.symbol, status.tone, trailing), 0,
                        Qt::AlignVCenter);
    RowView view{title, explanation, status, {}};
    for (const auto &[label, action] : actions) {
        auto *button = new GlassButton(label, smallButton, trailing);
        // The action is captured by value, because the list passed in is gone by the time of a
        // click. Calling an empty std::function would throw, hence the test.
        connect(button, &QAbstractButton::clicked, this, [action] {
            if (action)
                action();
        });
        controls->addWidget(button, 0, Qt::AlignVCenter);
        view.buttons.append(button);
    }
    stack->addWidget(new GlassRow(title, explanation, symbol, true, trailing, row));
    // The hint is red only for the danger tone. Every other tone gets the warning colour, so the
    // neutral "Opcjonalne" state of the bus still shows its hint as a warning.
    if (status.hint) {
        auto *hint = new GlassLabel(
            *status.hint, GlassFont::face(QStringLiteral("Inter-Regular"), 12),
            status.tone == GlassBadge::Tone::danger ? GlassColor::destructive : GlassColor::warning,
            row);
        hint->setWrapping();
        auto *indent = new QHBoxLayout;
        indent->setContentsMargins(48, 0, 0, 0);
        indent->addWidget(hint, 1);
        stack->addLayout(indent);
    }
    row->setAccessibleName(title);
    m_rows.append(view);
    return row;
}
