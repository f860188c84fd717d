/*
 * Shows the transcription language as a menu row and keeps it in step with the stored setting.
 * Picking an entry only writes the setting; the change signal then runs sync, which redraws the
 * value, the accessible text and the mark. A change made elsewhere takes the same path, so the row
 * needs no state of its own for the current language.
 */
#include "UI/Main/Models/LanguagePicker.h"

#include "App/Settings/AppSettings.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Glass/GlassRow.h"

#include <QActionGroup>
#include <QVBoxLayout>

LanguagePicker::LanguagePicker(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_value(new GlassMenuValue(QString()))
    , m_group(new QActionGroup(this))
{
    m_group->setExclusive(true);
    for (const Option &option : options()) {
        QAction *action = m_value->menu()->addAction(option.name);
        action->setCheckable(true);
        action->setData(option.code);
        m_group->addAction(action);
        // Bound to triggered, which setChecked does not emit, so redrawing the marks in sync never
        // writes the setting back.
        connect(action, &QAction::triggered, this,
                [this, code = option.code] { m_settings.setLanguage(code); });
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new GlassRow(tr("Język transkrypcji"), std::nullopt, QStringLiteral("globe"),
                                   false, m_value, this));
    connect(&m_settings, &AppSettings::languageChanged, this, &LanguagePicker::sync);
    sync();
}

const QList<LanguagePicker::Option> &LanguagePicker::options()
{
    static const QList<Option> list = RecorderLanguageOptions::all();
    return list;
}

// A stored "xx" that no option has is shown as "xx", and sync then leaves every entry unmarked.
QString LanguagePicker::currentName(const QList<Option> &options, const QString &code)
{
    for (const Option &option : options) {
        if (option.code == code)
            return option.name;
    }
    return code;
}

std::optional<QString> LanguagePicker::markedCode() const
{
    if (const QAction *checked = m_group->checkedAction())
        return checked->data().toString();
    return std::nullopt;
}

void LanguagePicker::sync()
{
    const QString code = m_settings.language();
    const QString name = currentName(options(), code);
    m_value->setValue(name);
    m_value->setAccessibleName(tr("Język transkrypcji"));
    m_value->setAccessibleDescription(name);
    bool marked = false;
    for (QAction *action : m_group->actions()) {
        const bool isCurrent = action->data().toString() == code;
        action->setChecked(isCurrent);
        marked = marked || isCurrent;
    }
    // An exclusive group keeps its last mark; a value it lacks marks none.
    if (!marked) {
        // Exclusive again right after the marks are cleared, so the next pick marks a single
        // entry.
        m_group->setExclusive(false);
        for (QAction *action : m_group->actions())
            action->setChecked(false);
        m_group->setExclusive(true);
    }
}
