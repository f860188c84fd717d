/*
 * Shows two rows in an indented card and passes a click on the route not in effect to the
 * callback. A click moves no mark by itself: the marks follow when the owner calls setInputs,
 * which recomputes both rows and gives the fade its target. The fade's changed signal then sets
 * the weight of each row again.
 */
#include "UI/Main/Models/SourcePicker.h"

#include "UI/Glass/GlassSurface.h"

#include <QVBoxLayout>

SourcePicker::Rows SourcePicker::rows(bool velmora, bool hasOwnKey, const QString &velmoraName)
{
    Rows rows;
    rows.relay.name = velmoraName;
    rows.relay.detail = tr("Przez konto Velmora, bez własnego klucza");
    rows.relay.symbol = QStringLiteral("sparkles");
    // Without a stored key the relay is selected even when velmora is false. The condition for
    // ownKey below is the exact negation of this one, so change both together.
    rows.relay.isSelected = !hasOwnKey || velmora;
    rows.ownKey.name = tr("Własny klucz");
    rows.ownKey.detail = hasOwnKey ? tr("Prosto do dostawcy, z Twojego komputera")
                                   : tr("Najpierw zapisz klucz poniżej");
    rows.ownKey.isSelected = hasOwnKey && !velmora;
    rows.ownKeyEnabled = hasOwnKey;
    return rows;
}

SourcePicker::SourcePicker(bool velmora, bool hasOwnKey, QString velmoraName,
                           std::function<void(bool)> setVelmora, QWidget *parent)
    : QWidget(parent)
    , m_velmoraName(std::move(velmoraName))
    , m_velmora(velmora)
    , m_setVelmora(std::move(setVelmora))
    , m_relay(new ModelRow({}))
    , m_ownKey(new ModelRow({}))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(44, 0, 0, 0);
    auto *card = new GlassSurfaceWidget(GlassSurfaceKind::card, GlassShape::roundedRectangle(18),
                                        std::nullopt, false);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    column->addWidget(m_relay);
    column->addWidget(m_ownKey);
    outer->addWidget(card);
    connect(m_relay, &QAbstractButton::clicked, this, [this] { choose(true); });
    connect(m_ownKey, &QAbstractButton::clicked, this, [this] { choose(false); });
    connect(&m_fade, &SelectionFade::changed, this, &SourcePicker::showSelection);
    setInputs(velmora, hasOwnKey);
}

void SourcePicker::setInputs(bool velmora, bool hasOwnKey)
{
    m_velmora = velmora;
    const Rows r = rows(velmora, hasOwnKey, m_velmoraName);
    m_relay->setContent(r.relay);
    m_ownKey->setContent(r.ownKey);
    m_ownKey->setEnabled(r.ownKeyEnabled);
    // The two strings are the fade's keys and must match those read in showSelection.
    m_fade.select(r.relay.isSelected ? QStringLiteral("relay") : QStringLiteral("ownKey"));
    showSelection();
}

void SourcePicker::showSelection()
{
    m_relay->setSelectionWeight(m_fade.weight(QStringLiteral("relay")));
    m_ownKey->setSelectionWeight(m_fade.weight(QStringLiteral("ownKey")));
}

void SourcePicker::choose(bool velmora)
{
    // Compares with the preference, not with the mark: with velmora false and no key the relay is
    // marked, yet clicking it still reports true.
    if (velmora != m_velmora)
        m_setVelmora(velmora);
}
