#include "UI/Main/Settings/UpdatesRow.h"

#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"

#include <QVBoxLayout>

UpdatesRow::UpdatesRow(UpdatesService service, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const UpdatesState state = m_service.state();
    const QString symbol = QStringLiteral("arrow.down.circle");
    if (!state.isConfigured) {
        m_versionRow =
            new GlassRow(tr("Aktualizacje"), tr("Aktualizacje będą dostępne w wersji publicznej."),
                         symbol, false, nullptr, this);
        column->addWidget(m_versionRow);
        return;
    }
    m_check = new GlassButton(tr("Sprawdź teraz"),
                              GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral));
    m_versionRow =
        new GlassRow(tr("Aktualizacje"), state.versionLine, symbol, false, m_check, this);
    m_automatic =
        new GlassToggleRow(tr("Sprawdzaj automatycznie"), std::nullopt,
                           QStringLiteral("clock.arrow.2.circlepath"), state.automaticChecks, this);
    column->addWidget(m_versionRow);
    column->addWidget(m_automatic);
    connect(m_check, &QAbstractButton::clicked, this, [this] { m_service.checkNow(); });
    connect(m_automatic->toggle(), &QAbstractButton::clicked, this,
            [this](bool on) { m_service.setAutomaticChecks(on); });
    if (m_service.watch)
        m_service.watch(this, [this] { sync(); });
    sync();
}

bool UpdatesRow::checkEnabled(const UpdatesState &state)
{
    return !(state.isStarted && !state.canCheckNow);
}

void UpdatesRow::sync()
{
    const UpdatesState state = m_service.state();
    m_check->setEnabled(checkEnabled(state));
    m_automatic->setOn(state.automaticChecks);
}
