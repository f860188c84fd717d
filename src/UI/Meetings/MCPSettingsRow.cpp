/*
 * Shows a settings switch and, below it, a button that copies a JSON client configuration built
 * from the program's path. The stored setting is the single source of truth: a flip of the switch
 * writes to AppSettings, and its change signal then updates both the switch and the details.
 * Copying runs through configuration(), the injected copy function and CopyConfirmation, whose
 * signal changes the button's label and icon.
 */
#include "UI/Meetings/MCPSettingsRow.h"

#include "App/Settings/AppSettings.h"
#include "Platform/Logging/UILog.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Meetings/CopyConfirmation.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QVBoxLayout>

MCPSettingsRow::MCPSettingsRow(AppSettings &settings, QString executablePath, CopyText copyText,
                               QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_executablePath(std::move(executablePath))
    , m_copyText(std::move(copyText))
    , m_copied(new CopyConfirmation(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toggle = new GlassToggleRow(
        tr("Dostęp dla asystentów AI (MCP)"),
        tr("Twój asystent AI (np. Claude Desktop, Cursor) może czytać i przeszukiwać spotkania "
           "na tym komputerze. Velmora niczego nie zmienia ani nie wysyła, ale asystent "
           "przekazuje przeczytany tekst do swojej usługi."),
        QStringLiteral("puzzlepiece.extension"), settings.meetingsMCP(), this);
    column->addWidget(m_toggle);

    m_details = new QWidget(this);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(44, 0, 0, 4);
    details->setSpacing(6);
    m_copy =
        new GlassButton(tr("Skopiuj konfigurację"), QStringLiteral("doc.on.doc"),
                        GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), m_details);
    m_copy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    details->addWidget(m_copy, 0, Qt::AlignLeft);
    details->addWidget(new ToolStatusLine(tr("Wklej ją w ustawieniach MCP asystenta (w Claude "
                                             "Desktop: Ustawienia > Developer > Edit Config) i "
                                             "uruchom go ponownie."),
                                          InlineStatus::Tone::neutral, m_details));
    column->addWidget(m_details);

    connect(m_copy, &QAbstractButton::clicked, this, &MCPSettingsRow::copy);
    connect(m_copied, &CopyConfirmation::changed, this, &MCPSettingsRow::showCopied);
    // The switch only writes the setting; the details are shown or hidden by the handler below. A
    // change made elsewhere in the program therefore updates the row in the same way.
    connect(m_toggle, &GlassToggleRow::toggled, this,
            [this](bool on) { m_settings.setMeetingsMCP(on); });
    connect(&settings, &AppSettings::meetingsMCPChanged, this, [this] {
        m_toggle->setOn(m_settings.meetingsMCP());
        showDetails(m_settings.meetingsMCP());
    });
    // No change signal arrives for the value the setting already has, so the initial visibility is
    // set by hand, once m_details exists.
    showDetails(settings.meetingsMCP());
}

// For "/opt/app" the command is "/opt/app" and the args are ["--mcp"]. An empty or relative path
// gives an empty string, as does one with an unpaired surrogate, which has no valid UTF-8 form.
QString MCPSettingsRow::configuration(const QString &executablePath)
{
    // An assistant starts exactly this command: it must name a program file.
    if (executablePath.isEmpty() || !QDir::isAbsolutePath(executablePath) ||
        !executablePath.isValidUtf16())
        return {};
    const QJsonObject server{{QStringLiteral("command"), executablePath},
                             {QStringLiteral("args"), QJsonArray{QStringLiteral("--mcp")}}};
    const QJsonObject root{
        {QStringLiteral("mcpServers"), QJsonObject{{QStringLiteral("velmora"), server}}}};
    QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // Indented output ends with a newline; dropping it makes the text end at the closing brace.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    // Stateless decoding reports a sequence cut off at the end as an error instead of holding it
    // back for more input, so hasError() covers the whole text.
    auto decode = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(bytes);
    if (decode.hasError())
        return {};
    return text;
}

void MCPSettingsRow::copy()
{
    const QString text = configuration(m_executablePath);
    if (text.isEmpty()) {
        // Copying nothing would leave the user pasting a blank server entry.
        qCWarning(Log::ui(), "MCP configuration could not be built for the executable path %s",
                  qUtf8Printable(m_executablePath));
        return;
    }
    // Confirmation follows the copy call, so the failure path above never shows the copied label.
    // m_copyText must hold a callable, because it is invoked without a check.
    m_copyText(text);
    m_copied->confirm();
}

bool MCPSettingsRow::isShowingCopied() const
{
    return m_copied->isOn();
}

void MCPSettingsRow::showCopied(bool copied)
{
    m_copy->setText(copied ? tr("Skopiowano") : tr("Skopiuj konfigurację"));
    m_copy->setSystemImage(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
}

void MCPSettingsRow::showDetails(bool on)
{
    // Resetting while hiding keeps the copied label from still being there when the switch is
    // turned on again.
    if (!on)
        m_copied->reset();
    m_details->setVisible(on);
}
