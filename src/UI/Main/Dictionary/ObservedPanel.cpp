/*
 * Lists the corrections that learning has observed, with what became of each, and lets the user
 * unblock a pair or clear the list. The panel keeps no copy of the data: follow() discards the
 * list area and builds it anew from the store at construction, on each dataChanged and on each
 * toggle. The unblock and clear buttons only call SelfLearning; their effect shows here through
 * that signal. Pointers to rows and their buttons are therefore good only until the next rebuild.
 */
#include "UI/Main/Dictionary/ObservedPanel.h"

#include "Learning/LearningStore.h"
#include "Learning/SelfLearning.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/Dictionary/PanelParts.h"
#include "UI/Main/Dictionary/RelativeDateText.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolCaption.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Outcome = LearningObservation::Outcome;
using Reason = LearningSkipReason;

GlassButtonStyle smallNeutral()
{
    return GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral);
}

// Wraps, unlike the row's title text, because a reason can run to two sentences.
GlassLabel *detailText(const QString &text)
{
    auto *label = new GlassLabel(text, GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                                 GlassColor::textTertiary);
    label->setWrapping();
    return label;
}

} // namespace

// The body reads m_services because `services` has been moved from. Its `learning` is a reference,
// so the SelfLearning has to outlive the panel.
ObservedPanel::ObservedPanel(Services services, bool isEnabled, QWidget *parent)
    : GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 14}, parent)
    , m_services(std::move(services))
    , m_badge(new CountBadge)
    , m_disabled(new OptionalStatusLine(0))
    , m_content(new QVBoxLayout)
{
    addRow(new GlassSectionHeader(tr("Ostatnio zauważone"), QStringLiteral("eye"), m_badge));
    addRow(new ToolCaption(tr("Poprawki, które Velmora zobaczył, i co z nimi zrobił. Gdy słowo "
                              "nie zostało zapamiętane, zaznacz je w aplikacji i naciśnij %1: "
                              "wtedy Velmora nauczy się go od razu.")
                               .arg(m_services.shortcut)));
    addRow(m_disabled);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    addRow(m_content);
    setLearningEnabled(isEnabled);
    connect(&m_services.learning.store(), &LearningStore::dataChanged, this,
            &ObservedPanel::follow);
    // The signal reports only later changes, so the first list is built by hand.
    follow();
}

// The outcome decides first: a rule or a hint never looks at the skip reason, and the correction's
// source matters only for a rule.
QString ObservedPanel::reasonText(const LearningObservation &observation, const QString &shortcut)
{
    switch (observation.outcome) {
    case Outcome::rule:
        return observation.source == CorrectionSource::manual
                   ? tr("Popraw: zapamiętane jako reguła zamiany")
                   : tr("Zapamiętane jako reguła zamiany");
    case Outcome::hint:
        return tr("Zapamiętane jako podpowiedź dla AI (oba słowa istnieją)");
    case Outcome::skipped:
        break;
    }
    // A skip may carry no reason, and the switch below dereferences it.
    if (!observation.reason)
        return tr("Pominięte");
    switch (*observation.reason) {
    case Reason::rewrite:
        return tr("Zmieniła się większość tekstu: to przepisanie, nie poprawka");
    case Reason::longChange:
        return tr("Zmiana dłuższa niż 3 słowa: trafia do profilu stylu");
    case Reason::sentenceCase:
        return tr("Tylko wielka litera na początku zdania");
    case Reason::ordinaryWords:
        return tr("Zwykłe słowa po obu stronach, wygląda na zmianę treści. Jeśli to źle "
                  "rozpoznane słowo, użyj %1")
            .arg(shortcut);
    case Reason::punctuation:
        return tr("Zmieniła się tylko interpunkcja");
    case Reason::blocked:
        return tr("Cofnięte wcześniej, więc się tego nie uczę");
    case Reason::alreadyKnown:
        return tr("Już to znam");
    case Reason::unreadable:
        return tr("Ta aplikacja nie pokazuje tekstu pola, więc nie widzę tu poprawek. Użyj %1")
            .arg(shortcut);
    }
    // Reached only by a value that no case above names.
    return tr("Pominięte");
}

ObservedPanel::Badge ObservedPanel::badge(const LearningObservation &observation)
{
    switch (observation.outcome) {
    case Outcome::rule:
        return {tr("Reguła"), QStringLiteral("checkmark"), GlassBadge::Tone::accent};
    case Outcome::hint:
        return {tr("Podpowiedź AI"), QStringLiteral("checkmark"), GlassBadge::Tone::neutral};
    case Outcome::skipped:
        break;
    }
    // An empty reason compares unequal to alreadyKnown, so a skip without one falls through to the
    // warning badge.
    if (observation.reason == Reason::alreadyKnown)
        return {tr("Znane"), std::nullopt, GlassBadge::Tone::neutral};
    return {tr("Pominięte"), std::nullopt, GlassBadge::Tone::warning};
}

// Reverses the stored order, then cuts the tail, so what drops out is the end of `stored` that
// comes first. With 11 stored and the list collapsed, indexes 10 down to 3 remain.
QList<LearningObservation> ObservedPanel::shown(const QList<LearningObservation> &stored,
                                                bool showsAll)
{
    QList<LearningObservation> newestFirst(stored.crbegin(), stored.crend());
    if (!showsAll && newestFirst.size() > collapsedCount)
        newestFirst.resize(collapsedCount);
    return newestFirst;
}

// An observation without an app id and an id the lookup has no name for end in the same fallback.
// row() uses this only for unreadable observations, where it takes the place of the word pair.
QString ObservedPanel::title(const LearningObservation &observation) const
{
    const std::optional<QString> name =
        observation.appBundleID ? m_services.appName(*observation.appBundleID) : std::nullopt;
    return name.value_or(tr("Nieznana aplikacja"));
}

// Joins the reason, the app's name if known, and the age, as in "Już to znam · <app> · wczoraj".
// An unknown app is left out here rather than given the fallback of title().
QString ObservedPanel::detail(const LearningObservation &observation) const
{
    QStringList parts{reasonText(observation, m_services.shortcut)};
    // An unreadable observation already has the app's name as its title, so it is not repeated.
    if (observation.reason != Reason::unreadable && observation.appBundleID) {
        if (const std::optional<QString> name = m_services.appName(*observation.appBundleID))
            parts.append(*name);
    }
    parts.append(RelativeDateText::text(observation.date, m_services.now()));
    return parts.join(QStringLiteral(" · "));
}

// Only the status line changes; the list stays, and its buttons keep working while learning is
// off.
void ObservedPanel::setLearningEnabled(bool enabled)
{
    m_disabled->setStatus(
        enabled ? std::nullopt
                : std::optional<InlineStatus>(
                      {tr("Nauka jest wyłączona w Ustawieniach."), InlineStatus::Tone::neutral}));
}

void ObservedPanel::toggleShowsAll()
{
    m_showsAll = !m_showsAll;
    follow();
}

// Rebuilds the whole list area. It can run from inside a click on one of the buttons it removes,
// which is why PanelParts::clear() has to put off deleting widgets.
void ObservedPanel::follow()
{
    const QList<LearningObservation> &stored = m_services.learning.store().data().observations;
    // Counts everything stored, not just the rows shown while collapsed.
    m_badge->setCount(stored.size());
    PanelParts::clear(m_content);
    // The old widgets are on their way out, so every pointer to them is dropped before the early
    // return below; on an empty list the toggle and clear button stay null.
    m_rows.clear();
    m_unblock.clear();
    m_toggle = nullptr;
    m_clear = nullptr;
    m_empty = nullptr;
    if (stored.isEmpty()) {
        m_empty =
            PanelParts::emptyLine(tr("Nic jeszcze. Popraw coś w wklejonym tekście albo użyj %1.")
                                      .arg(m_services.shortcut));
        m_content->addWidget(m_empty);
        return;
    }
    const QList<LearningObservation> rows = shown(stored, m_showsAll);
    for (const LearningObservation &observation : rows) {
        // Separators go between rows, so the first row gets none; the one before the footer is
        // added after the loop.
        if (!m_rows.isEmpty())
            m_content->addWidget(new GlassRowSeparator(0));
        QWidget *widget = row(observation);
        m_rows.append(widget);
        m_content->addWidget(widget);
    }
    m_content->addWidget(new GlassRowSeparator(0));
    auto *footer = new QWidget;
    auto *line = new QHBoxLayout(footer);
    line->setContentsMargins(0, 10, 0, 0);
    // Tests the stored size, not the number of rows shown, so the toggle is there in both states:
    // 8 observations give none, 9 give "Pokaż wszystkie (9)".
    if (stored.size() > collapsedCount) {
        m_toggle = new GlassButton(m_showsAll ? tr("Pokaż mniej")
                                              : tr("Pokaż wszystkie (%1)").arg(stored.size()),
                                   smallNeutral());
        connect(m_toggle, &QAbstractButton::clicked, this, &ObservedPanel::toggleShowsAll);
        line->addWidget(m_toggle);
    }
    // Keeps the clear button at the right edge even when there is no toggle.
    line->addStretch(1);
    m_clear = new GlassButton(tr("Wyczyść listę"), smallNeutral());
    // The lambda's capture refers to the SelfLearning itself, not to this local name, so it still
    // holds after follow() returns.
    SelfLearning &learning = m_services.learning;
    connect(m_clear, &QAbstractButton::clicked, this,
            [&learning] { learning.clearObservations(); });
    line->addWidget(m_clear);
    m_content->addWidget(footer);
}

// Builds one entry: title and detail on the left, an optional unblock button and the verdict badge
// on the right. It also appends to m_unblock, so follow() has to empty that list first.
QWidget *ObservedPanel::row(const LearningObservation &observation)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);

    auto *left = new QVBoxLayout;
    left->setSpacing(3);
    if (observation.reason == Reason::unreadable) {
        left->addWidget(PanelParts::rowText(title(observation), GlassColor::textPrimary, true));
    } else {
        auto *titleLine = new QHBoxLayout;
        titleLine->setSpacing(8);
        GlassLabel *before = PanelParts::rowText(observation.before, GlassColor::textSecondary);
        // The old word is struck out only where something was learned; a skipped pair keeps it
        // plain.
        if (observation.outcome != Outcome::skipped) {
            QFont struck = before->font();
            struck.setStrikeOut(true);
            before->setLabelFont(struck);
            before->setColor(GlassColor::textTertiary);
        }
        titleLine->addWidget(before, 0);
        titleLine->addWidget(
            new GlassSymbolView(QStringLiteral("arrow.right"), 11, GlassColor::textTertiary));
        titleLine->addWidget(PanelParts::rowText(observation.after, GlassColor::textPrimary, true),
                             0);
        titleLine->addStretch(1);
        left->addLayout(titleLine);
    }
    left->addWidget(detailText(detail(observation)));
    line->addLayout(left, 1);

    auto *right = new QHBoxLayout;
    right->setSpacing(6);
    // Copied into the click handler below, because `observation` belongs to a list that is gone
    // once follow() returns.
    const TermCorrection pair{observation.before, observation.after};
    SelfLearning &learning = m_services.learning;
    // The reason records what happened back then, while isBlocked() tells how things stand now.
    // Both are needed, so an old entry offers no button once its pair has been unblocked.
    if (observation.reason == Reason::blocked && learning.isBlocked(pair)) {
        auto *unblock = new GlassButton(tr("Odblokuj"), smallNeutral());
        connect(unblock, &QAbstractButton::clicked, this,
                [&learning, pair] { learning.unblock(pair); });
        m_unblock.append(unblock);
        right->addWidget(unblock, 0, Qt::AlignVCenter);
    }
    const Badge verdict = badge(observation);
    right->addWidget(new GlassBadge(verdict.title, verdict.symbol, verdict.tone), 0,
                     Qt::AlignVCenter);
    line->addLayout(right);
    // Keeps the badge level with the title when the detail text wraps to more lines.
    line->setAlignment(right, Qt::AlignTop);
    return row;
}
