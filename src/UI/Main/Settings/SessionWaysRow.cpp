#include "UI/Main/Settings/SessionWaysRow.h"

#include "App/Settings/AppSettings.h"
#include "UI/Main/Tools/ToolCaption.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

SessionWaysRow::SessionWaysRow(SessionWaysInfo info, AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_info(std::move(info))
    , m_settings(settings)
{
    setObjectName(QStringLiteral("sessionWays"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    if (!m_info.wayland) {
        hide();
        return;
    }
    stack->addWidget(new ToolCaption(shortcutText(m_info), this));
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
    stack->addWidget(new ToolCaption(typingText(m_info), this));
    stack->addWidget(new ToolCaption(clipboardText(m_info), this));
}

QString SessionWaysRow::shortcutText(const SessionWaysInfo &info)
{
    if (info.shortcut == QLatin1String("sway-binds"))
        return tr("Sesja Wayland: skrót przypisuje kompozytor. Wklej te wiersze do konfiguracji "
                  "sway (~/.config/sway/config) i przeładuj ją (swaymsg reload): przytrzymanie "
                  "i krótkie naciśnięcie działają jak zwykle.");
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
    if (info.typing == QLatin1String("none"))
        return tr("Wklejanie: ta sesja nie pozwala Velmora naciskać klawiszy w innych programach. "
                  "Tekst zostaje w schowku: wklej go Ctrl+V.");
    return tr("Wklejanie: Ctrl+V przez pulpit.");
}

QString SessionWaysRow::clipboardText(const SessionWaysInfo &info)
{
    if (info.clipboard == QLatin1String("wlr-data-control"))
        return tr("Schowek: przez kompozytor; po wklejeniu Velmora przywraca to, co w nim było.");
    return tr("Schowek: przez XWayland; po wklejeniu Velmora przywraca to, co w nim było.");
}

QString SessionWaysRow::lines() const
{
    return m_lines ? m_lines->toPlainText() : QString();
}

void SessionWaysRow::showLines()
{
    m_lines->setPlainText(m_info.bindLines(m_settings.hotkey()).join(QLatin1Char('\n')));
}
