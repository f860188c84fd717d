/*
 * Explains how the shortcut, pasting and the clipboard work in a Wayland session, and offers the
 * controls that session can use. The constructor picks the parts once from the info it was given:
 * sentences chosen by id, and a control only where its callback is set. After that, only the bind
 * lines follow the hotkey setting.
 */
#include "UI/Main/Settings/SessionWaysRow.h"

#include "App/Settings/AppSettings.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Main/Tools/ToolCaption.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// `info` is moved from in the initialisers, so the body reads `m_info`.
SessionWaysRow::SessionWaysRow(SessionWaysInfo info, AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_info(std::move(info))
    , m_settings(settings)
{
    setObjectName(QStringLiteral("sessionWays"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    // The row stays an empty, hidden widget, so whoever makes it need not ask for the session type
    // first. Hidden explicitly, it does not appear when its parent is shown.
    if (!m_info.wayland) {
        hide();
        return;
    }
    stack->addWidget(new ToolCaption(shortcutText(m_info), this));
    // showLines() uses `m_lines` without a test, so it is called and connected only where the
    // field was made.
    if (m_info.bindLines) {
        m_lines = new QPlainTextEdit(this);
        m_lines->setObjectName(QStringLiteral("bindLines"));
        m_lines->setReadOnly(true);
        m_lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_lines->setMaximumHeight(64);
        m_lines->setAccessibleName(tr("Wiersze do wklejenia"));
        stack->addWidget(m_lines);
        showLines();
        connect(&m_settings, &AppSettings::hotkeyChanged, this, &SessionWaysRow::showLines);
    }
    if (m_info.installBinding)
        addInstall(*stack);
    stack->addWidget(new ToolCaption(typingText(m_info), this));
    stack->addWidget(new ToolCaption(clipboardText(m_info), this));
    // Both callbacks are needed, one for the switch's first position and one to store a click.
    if (m_info.readsKeyboardDevices && m_info.setReadsKeyboardDevices)
        addDeviceReader(*stack);
}

void SessionWaysRow::addInstall(QLayout &stack)
{
    auto *install =
        new GlassButton(tr("Dodaj skrót w ustawieniach GNOME"),
                        GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), this);
    install->setObjectName(QStringLiteral("installShortcut"));
    auto *outcome = new ToolCaption(QString(), this);
    outcome->setObjectName(QStringLiteral("installOutcome"));
    outcome->hide();
    // Only on the user's click: the program never changes the desktop's
    // shortcuts by itself.
    connect(install, &QAbstractButton::clicked, this, [this, outcome] {
        // The hotkey is read at the click, so the current one is installed. A later change of the
        // hotkey does not reach the desktop from here until the button is clicked again.
        const bool added = m_info.installBinding(m_settings.hotkey());
        // The same label is used again, so a second try replaces the first answer.
        outcome->setText(added ? tr("Skrót dodany: każde naciśnięcie włącza albo kończy "
                                    "dyktowanie.")
                               : tr("Nie udało się dodać skrótu. GNOME przypisuje tylko skrót z "
                                    "klawiszem, nie sam modyfikator: wybierz taki skrót i "
                                    "spróbuj ponownie."));
        outcome->show();
    });
    stack.addWidget(install);
    stack.addWidget(outcome);
}

// The switch is read once, when the row is made. A click is passed on without being read back, and
// the running session keeps its way of reading keys until the next start.
void SessionWaysRow::addDeviceReader(QLayout &stack)
{
    auto *reader = new GlassToggleRow(
        tr("Czytaj klawiaturę wprost z urządzeń"),
        tr("Przytrzymanie samego klawisza, gdzie pulpit go nie przekazuje. Velmora widzi wtedy "
           "każdy klawisz naciśnięty w każdym programie, także hasła. Wymaga grupy input "
           "(/dev/input). Działa po ponownym uruchomieniu Velmora."),
        QStringLiteral("keyboard"), m_info.readsKeyboardDevices(), this);
    reader->setObjectName(QStringLiteral("keyboardDevices"));
    connect(reader->toggle(), &QAbstractButton::clicked, this,
            [this](bool on) { m_info.setReadsKeyboardDevices(on); });
    stack.addWidget(reader);
}

QString SessionWaysRow::shortcutText(const SessionWaysInfo &info)
{
    // Ids are compared exactly. One that is not listed here, or an empty one, gets the last
    // sentence, which says the desktop delivers the shortcut and asks nothing of the user.
    if (info.shortcut == QLatin1String("sway-binds"))
        return tr("Sesja Wayland: skrót przypisuje kompozytor. Wklej te wiersze do konfiguracji "
                  "sway (~/.config/sway/config) i przeładuj ją (swaymsg reload): przytrzymanie "
                  "i krótkie naciśnięcie działają jak zwykle.");
    if (info.shortcut == QLatin1String("gnome-custom-shortcut"))
        return tr("Sesja Wayland bez portalu skrótów: Velmora może dodać w ustawieniach "
                  "klawiatury GNOME własny skrót z tym poleceniem. Każde naciśnięcie włącza "
                  "albo kończy dyktowanie (bez przytrzymania).");
    if (info.shortcut == QLatin1String("keyboard-devices"))
        return tr("Sesja Wayland: Velmora czyta skrót wprost z urządzeń klawiatury; "
                  "przytrzymanie i krótkie naciśnięcie działają jak zwykle.");
    if (info.shortcut == QLatin1String("desktop-shortcut"))
        return tr("Sesja Wayland: ten pulpit nie przekazuje Velmora skrótu. Dodaj w ustawieniach "
                  "klawiatury pulpitu własny skrót z tym poleceniem: każde naciśnięcie włącza "
                  "albo kończy dyktowanie (bez przytrzymania).");
    return tr("Sesja Wayland: skrót działa przez pulpit.");
}

QString SessionWaysRow::typingText(const SessionWaysInfo &info)
{
    if (info.typing == QLatin1String("wlr-virtual-keyboard"))
        return tr("Wklejanie: Ctrl+V przez wirtualną klawiaturę kompozytora, w każdym układzie "
                  "klawiatury.");
    // Only this id tells the user to paste by hand; an unlisted one reads as pasting through the
    // desktop.
    if (info.typing == QLatin1String("none"))
        return tr("Wklejanie: ta sesja nie pozwala Velmora naciskać klawiszy w innych programach. "
                  "Tekst zostaje w schowku: wklej go Ctrl+V.");
    return tr("Wklejanie: Ctrl+V przez pulpit.");
}

QString SessionWaysRow::clipboardText(const SessionWaysInfo &info)
{
    // There are two answers only: any id but this one is described as XWayland.
    if (info.clipboard == QLatin1String("wlr-data-control"))
        return tr("Schowek: przez kompozytor; po wklejeniu Velmora przywraca to, co w nim było.");
    return tr("Schowek: przez XWayland; po wklejeniu Velmora przywraca to, co w nim było.");
}

QString SessionWaysRow::lines() const
{
    // Empty where the session has no lines to paste, as in X11.
    return m_lines ? m_lines->toPlainText() : QString();
}

void SessionWaysRow::showLines()
{
    // Replaces the whole text, one bind line per row, so lines for the former hotkey do not stay
    // behind.
    m_lines->setPlainText(m_info.bindLines(m_settings.hotkey()).join(QLatin1Char('\n')));
}
