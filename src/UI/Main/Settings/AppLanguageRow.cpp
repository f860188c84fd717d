/*
 * Builds a settings row that picks the interface language, with a notice and a relaunch button
 * below it. The menu, the shown value and the notice are all derived in sync() from m_choice and
 * the services. A menu entry calls choose(), which stores the preference and runs sync() again, so
 * the menu is rebuilt while one of its own entries is still being triggered. The recording watcher
 * leads to sync() as well.
 */
#include "UI/Main/Settings/AppLanguageRow.h"

#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Main/Settings/ChoiceMenu.h"
#include "UI/Main/Tools/ToolStatusLine.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

// m_choice is read from m_services, since the parameter has been moved from by then; m_services
// must therefore stay declared before m_choice.
AppLanguageRow::AppLanguageRow(AppLanguageServices services, std::function<void()> relaunch,
                               QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_relaunchApp(std::move(relaunch))
    , m_choice(AppLanguages::preference(m_services.defaults, m_services.domain))
    , m_value(new GlassMenuValue(QString()))
    , m_group(new QActionGroup(this))
    , m_noticeRow(new QWidget)
    , m_notice(new ToolStatusLine(QString(), InlineStatus::Tone::neutral))
    , m_relaunch(new GlassButton(tr("Uruchom ponownie"),
                                 GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral)))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new GlassRow(tr("Język aplikacji"), std::nullopt,
                                   QStringLiteral("character.bubble"), false, m_value, this));
    auto *notice = new QHBoxLayout(m_noticeRow);
    notice->setContentsMargins(44, 0, 0, 0);
    notice->setSpacing(10);
    notice->addWidget(m_notice, 1, Qt::AlignVCenter);
    notice->addWidget(m_relaunch, 0, Qt::AlignVCenter);
    column->addWidget(m_noticeRow);
    connect(m_relaunch, &QAbstractButton::clicked, this, [this] {
        if (m_relaunchApp)
            m_relaunchApp();
    });
    if (m_services.watchRecording)
        m_services.watchRecording(this, [this] { sync(); });
    sync();
}

QString AppLanguageRow::notice(bool recording)
{
    return recording ? tr("Nowy język po ponownym uruchomieniu. Najpierw zakończ nagrywanie.")
                     : tr("Nowy język pojawi się po ponownym uruchomieniu Velmora.");
}

void AppLanguageRow::choose(AppLanguage language)
{
    // Picking the marked language again stores nothing and leaves the menu as it is.
    if (language == m_choice)
        return;
    // Must be set before sync(), which marks the entry and decides on the notice from it.
    m_choice = language;
    AppLanguages::setPreference(language, m_services.defaults);
    sync();
}

QString AppLanguageRow::systemCode() const
{
    return AppLanguages::systemCode(m_services.systemLanguages);
}

void AppLanguageRow::sync()
{
    const QString system = systemCode();
    // The entries are added anew below, so without this they would double at each sync.
    ChoiceMenu::clear(*m_value, *m_group);
    for (const AppLanguage language :
         {AppLanguage::system, AppLanguage::polish, AppLanguage::english})
        ChoiceMenu::add(*m_value, *m_group, AppLanguages::title(language, system),
                        language == m_choice, [this, language] { choose(language); });
    ChoiceMenu::show(*m_value, tr("Język aplikacji"), AppLanguages::title(m_choice, system));

    // Without an isRecording service the row behaves as if nothing were being recorded.
    const bool recording = m_services.isRecording && m_services.isRecording();
    m_noticeRow->setVisible(AppLanguages::needsRelaunch(m_choice, m_services.runningCode, system));
    m_notice->setStatus(notice(recording), InlineStatus::Tone::neutral);
    // A relaunch would cut a recording short, so the button waits while the notice asks to end it
    // first.
    m_relaunch->setEnabled(!recording);
}
