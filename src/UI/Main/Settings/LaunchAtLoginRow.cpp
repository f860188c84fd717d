/*
 * Shows the login item as the service reports it and hands clicks on to it. Construction, a click
 * and a watch notice all end in sync(), which sets the switch and the note from one fresh reading,
 * so the row keeps no state of its own.
 */
#include "UI/Main/Settings/LaunchAtLoginRow.h"

#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Main/OptionalStatusLine.h"

#include <QVBoxLayout>

LaunchAtLoginRow::LaunchAtLoginRow(LoginItemService service, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_toggle(new GlassToggleRow(tr("Uruchamiaj przy logowaniu"), std::nullopt,
                                  QStringLiteral("power"), false))
    , m_note(new OptionalStatusLine(44))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_toggle);
    column->addWidget(m_note);
    // A click only: the switch then shows what was read back.
    connect(m_toggle->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
        // The write may fail, so the position clicked is not kept: sync() right after it puts the
        // switch back to what the entry really says.
        m_service.setEnabled(on);
        sync();
    });
    if (m_service.watch)
        m_service.watch(this, [this] { sync(); });
    sync();
}

std::optional<InlineStatus> LaunchAtLoginRow::note(const LoginItemState &state)
{
    // Tested first: with both set, the neutral hint wins over the error.
    if (state.unavailable)
        return InlineStatus{tr("Przenieś Velmora do /usr, /opt albo ~/.local, aby włączyć tę "
                               "opcję."),
                            InlineStatus::Tone::neutral};
    if (state.lastError)
        return InlineStatus{*state.lastError, InlineStatus::Tone::error};
    return std::nullopt;
}

void LaunchAtLoginRow::sync()
{
    const LoginItemState state = m_service.state();
    m_toggle->setOn(state.enabled);
    m_toggle->setEnabled(!state.unavailable);
    m_note->setStatus(note(state));
}
