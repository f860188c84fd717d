#pragma once

#include "Learning/LearningData.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassPanel.h"

#include <QDateTime>

#include <functional>
#include <optional>

class CountBadge;
class GlassButton;
class OptionalStatusLine;
class QVBoxLayout;
class SelfLearning;

// The corrections learning saw most recently and what it did with each:
// a rule, a hint for the AI, or skipped and why. A pair an undo blocked can
// be unblocked here; the list can be cleared.
class ObservedPanel : public GlassPanel
{
    Q_OBJECT

public:
    static constexpr int collapsedCount = 8;

    struct Services
    {
        SelfLearning &learning;
        // The fix-selection command's chord as the desktop shows it.
        QString shortcut;
        // An application's name by its id; none when it is not installed.
        std::function<std::optional<QString>(const QString &)> appName;
        std::function<QDateTime()> now;
    };

    struct Badge
    {
        QString title;
        std::optional<QString> symbol;
        GlassBadge::Tone tone;
        bool operator==(const Badge &) const = default;
    };

    ObservedPanel(Services services, bool isEnabled, QWidget *parent = nullptr);

    static QString reasonText(const LearningObservation &observation, const QString &shortcut);
    static Badge badge(const LearningObservation &observation);
    // Newest first, the newest eight unless all are asked for.
    static QList<LearningObservation> shown(const QList<LearningObservation> &stored,
                                            bool showsAll);
    QString detail(const LearningObservation &observation) const;
    QString title(const LearningObservation &observation) const;

    void setLearningEnabled(bool enabled);
    void toggleShowsAll();
    bool showsAll() const { return m_showsAll; }

    CountBadge *badge() const { return m_badge; }
    OptionalStatusLine *disabledLine() const { return m_disabled; }
    QList<QWidget *> rows() const { return m_rows; }
    // Within rows(): the unblock buttons shown.
    QList<GlassButton *> unblockButtons() const { return m_unblock; }
    GlassButton *toggle() const { return m_toggle; }
    GlassButton *clearButton() const { return m_clear; }
    QWidget *emptyState() const { return m_empty; }

private:
    QWidget *row(const LearningObservation &observation);
    void follow();

    Services m_services;
    bool m_showsAll = false;
    CountBadge *m_badge;
    OptionalStatusLine *m_disabled;
    QVBoxLayout *m_content;
    QList<QWidget *> m_rows;
    QList<GlassButton *> m_unblock;
    GlassButton *m_toggle = nullptr;
    GlassButton *m_clear = nullptr;
    QWidget *m_empty = nullptr;
};
