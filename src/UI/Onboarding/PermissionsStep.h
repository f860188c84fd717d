#pragma once

#include "Audio/MicrophonePermission.h"
#include "UI/Glass/GlassBadge.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class GlassButton;
class OnboardingModel;
class QVBoxLayout;

// The badge and hint of one permission's state, already translated.
struct PermissionStatus
{
    QString chip;
    std::optional<QString> symbol;
    GlassBadge::Tone tone = GlassBadge::Tone::neutral;
    std::optional<QString> hint;
    bool operator==(const PermissionStatus &) const = default;
};

// The microphone and the accessibility bus, each with its state and the
// actions that fit it, and a warning row while another dictation program
// runs. Re-reads the states every second while on screen; never holds the
// onboarding back.
class PermissionsStep : public QWidget
{
    Q_OBJECT

public:
    explicit PermissionsStep(OnboardingModel &model, QWidget *parent = nullptr);

    static PermissionStatus microphoneStatus(MicrophonePermission::Status status);
    static PermissionStatus accessibilityStatus(bool enabled, bool suggestsRelaunch);
    // The button titles a state offers, left to right.
    static QStringList microphoneActions(MicrophonePermission::Status status);
    static QStringList accessibilityActions(bool enabled, bool suggestsRelaunch);

    // The rows as shown: title, chip, hint and buttons of each.
    struct RowView
    {
        QString title;
        QString explanation;
        PermissionStatus status;
        QList<GlassButton *> buttons;
    };
    QList<RowView> rows() const { return m_rows; }
    bool isPolling() const { return m_poll.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    QWidget *makeRow(const QString &symbol, const QString &title, const QString &explanation,
                     const PermissionStatus &status,
                     const QList<std::pair<QString, std::function<void()>>> &actions);
    void refresh();

    OnboardingModel &m_model;
    QVBoxLayout *m_list;
    QList<RowView> m_rows;
    QTimer m_poll;
};
