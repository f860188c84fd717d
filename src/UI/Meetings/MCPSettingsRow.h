#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class AppSettings;
class CopyConfirmation;
class GlassButton;
class GlassToggleRow;

// The switch of assistant access to the meetings and notes ("meetings.mcp")
// and, while it is on, the button that copies the client configuration an
// assistant needs to start this program as its server.
class MCPSettingsRow : public QWidget
{
    Q_OBJECT

public:
    using CopyText = std::function<void(const QString &text)>;

    // `settings` outlives the row; `executablePath` is the running program.
    MCPSettingsRow(AppSettings &settings, QString executablePath, CopyText copyText,
                   QWidget *parent = nullptr);

    // The JSON an assistant reads: {"mcpServers": {"velmora": {"args": ["--mcp"],
    // "command": path}}}, indented, keys sorted, "/" kept. Empty when no
    // working configuration can be built from the path.
    static QString configuration(const QString &executablePath);

    // Copies the configuration; one that cannot be built copies nothing.
    void copy();

    GlassToggleRow *toggleRow() const { return m_toggle; }
    GlassButton *copyButton() const { return m_copy; }
    QWidget *details() const { return m_details; }
    bool isShowingCopied() const;

private:
    void showCopied(bool copied);
    void showDetails(bool on);

    AppSettings &m_settings;
    QString m_executablePath;
    CopyText m_copyText;
    GlassToggleRow *m_toggle;
    QWidget *m_details;
    GlassButton *m_copy;
    CopyConfirmation *m_copied;
};
