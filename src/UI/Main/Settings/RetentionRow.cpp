/*
 * Keeps a menu of retention periods in step with the stored number of days. Picking an entry only
 * writes the setting; the change signal brings sync(), which makes the menu afresh.
 */
#include "UI/Main/Settings/RetentionRow.h"

#include "App/Settings/AppSettings.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Main/Settings/ChoiceMenu.h"

#include <QActionGroup>
#include <QVBoxLayout>

RetentionRow::RetentionRow(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_value(new GlassMenuValue(QString()))
    , m_group(new QActionGroup(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new GlassRow(tr("Usuwaj nagrania po"),
                                   tr("Dotyczy tylko plików audio; teksty i statystyki zostają."),
                                   QStringLiteral("trash"), false, m_value, this));
    connect(&m_settings, &AppSettings::audioRetentionDaysChanged, this, &RetentionRow::sync);
    sync();
}

const QList<int> &RetentionRow::choices()
{
    static const QList<int> offered{0, 7, 14, 30, 90};
    return offered;
}

QString RetentionRow::label(int days)
{
    // Zero stands for no deletion. Other values finish the sentence the row's title begins: 7
    // reads "Usuwaj nagrania po 7 dniach".
    if (days == 0)
        return tr("Nigdy");
    return tr("%1 dniach").arg(days);
}

QList<int> RetentionRow::entries(int stored)
{
    QList<int> all = choices();
    // Keeps the stored value among the entries so that one can be marked: 45 gives 0, 7, 14, 30,
    // 90, 45, at the end and not sorted in.
    if (!all.contains(stored))
        all.append(stored);
    return all;
}

void RetentionRow::sync()
{
    const int days = m_settings.audioRetentionDays();
    ChoiceMenu::clear(*m_value, *m_group);
    for (const int choice : entries(days))
        ChoiceMenu::add(*m_value, *m_group, label(choice), choice == days,
                        [this, choice] { m_settings.setAudioRetentionDays(choice); });
    ChoiceMenu::show(*m_value, tr("Usuwaj nagrania po"), label(days));
}
