/*
 * Lists the corrections learned so far, newest first, each with an undo button, and offers a reset
 * of them all. The list follows the learning store: every dataChanged signal leads to follow,
 * which rebuilds the rows only if the learned terms differ from those on screen. Undo and reset
 * act on SelfLearning and never edit the rows themselves. The notice that learning is off is
 * separate and comes from setLearningEnabled.
 */
#include "UI/Main/Dictionary/LearnedPanel.h"

#include "Learning/LearningStore.h"
#include "Learning/SelfLearning.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/Dictionary/PanelParts.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolIconButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

GlassBadge *sourceBadge(CorrectionSource source)
{
    switch (source) {
    case CorrectionSource::voice:
        return new GlassBadge(LearnedPanel::tr("Literowanie"), QStringLiteral("mic"),
                              GlassBadge::Tone::neutral);
    case CorrectionSource::manual:
        return new GlassBadge(LearnedPanel::tr("Popraw"), QStringLiteral("pencil.and.scribble"),
                              GlassBadge::Tone::neutral);
    // Leaves the switch for the shared return below, so the function also returns a badge for a
    // value outside the enumerators. Without a default label, compilers can warn when a new source
    // is not handled.
    case CorrectionSource::edit:
        break;
    }
    return new GlassBadge(LearnedPanel::tr("Poprawka"), QStringLiteral("pencil"),
                          GlassBadge::Tone::neutral);
}

GlassBadge *kindBadge(bool rule)
{
    return rule ? new GlassBadge(LearnedPanel::tr("Reguła"), std::nullopt, GlassBadge::Tone::accent)
                : new GlassBadge(LearnedPanel::tr("Podpowiedź AI"), std::nullopt,
                                 GlassBadge::Tone::neutral);
}

} // namespace

LearnedPanel::LearnedPanel(SelfLearning &learning, bool isEnabled, const QString &shortcut,
                           QWidget *parent)
    : GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 14}, parent)
    , m_learning(learning)
    , m_shortcut(shortcut)
    , m_badge(new CountBadge)
    , m_disabled(new OptionalStatusLine(0))
    , m_content(new QVBoxLayout)
{
    addRow(new GlassSectionHeader(tr("Nauczone"), QStringLiteral("sparkles"), m_badge));
    // Both placeholders get the same shortcut; passing the two together fills them in one pass.
    addRow(new ToolCaption(
        tr("Słowa, których Velmora nauczył się z Twoich poprawek, z %1 i z literowania na głos. "
           "Reguła zamiany działa zawsze, podpowiedź pomaga tylko poprawianiu przez AI. Cofnięte "
           "słowo wróci tylko przez %2 albo „Odblokuj” niżej.")
            .arg(shortcut, shortcut)));
    addRow(m_disabled);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    addRow(m_content);
    setLearningEnabled(isEnabled);
    connect(&m_learning.store(), &LearningStore::dataChanged, this, &LearnedPanel::follow);
    // The signal reports only later changes, so the terms already in the store are shown by this
    // first call.
    follow();
}

// Sorts a copy and leaves the store's order alone. Terms learned at the same moment keep their
// stored order: A at 10:00, B and C at 12:00 come out as B, C, A.
QList<LearnedTerm> LearnedPanel::entries(const LearningData &data)
{
    QList<LearnedTerm> sorted = data.learned;
    std::stable_sort(sorted.begin(), sorted.end(), [](const LearnedTerm &a, const LearnedTerm &b) {
        return a.learnedAt > b.learnedAt;
    });
    return sorted;
}

// Changes only the notice line. The rows stay, since learned words keep working while learning is
// off.
void LearnedPanel::setLearningEnabled(bool enabled)
{
    m_disabled->setStatus(enabled ? std::nullopt
                                  : std::optional<InlineStatus>(
                                        {tr("Nauka jest wyłączona w Ustawieniach. Nauczone słowa "
                                            "nadal działają."),
                                         InlineStatus::Tone::neutral}));
}

void LearnedPanel::follow()
{
    const QList<LearnedTerm> terms = entries(m_learning.store().data());
    m_badge->setCount(terms.size());
    // The store's signal can also come when the learned terms are unchanged, and then the rows are
    // kept. m_built is needed for the first run: an empty list would equal the still empty
    // m_shown, and the placeholder text would never be built.
    if (m_built && terms == m_shown)
        return;
    m_built = true;
    m_shown = terms;
    PanelParts::clear(m_content);
    // These pointers refer to widgets of the content just cleared, so they are dropped before new
    // ones are made.
    m_undo.clear();
    m_empty = nullptr;
    m_reset = nullptr;
    if (terms.isEmpty()) {
        m_empty = PanelParts::emptyLine(
            tr("Nic jeszcze. Zaznacz źle rozpoznane słowo i naciśnij %1 albo przeliteruj je na "
               "głos, np. „Brzęk, pisane B R Z Ę K”.")
                .arg(m_shortcut));
        m_content->addWidget(m_empty);
        // Leaves before the footer, so the reset button exists only when there is something to
        // reset.
        return;
    }
    for (const LearnedTerm &term : terms) {
        // Compares addresses, not values, so an equal term further down still gets its separator.
        // Three terms give two separators here and a third above the footer.
        if (&term != &terms.constFirst())
            m_content->addWidget(new GlassRowSeparator(0));
        m_content->addWidget(row(term));
    }
    m_content->addWidget(new GlassRowSeparator(0));
    auto *footer = new QWidget;
    auto *line = new QHBoxLayout(footer);
    line->setContentsMargins(0, 10, 0, 0);
    line->addStretch(1);
    m_reset = new GlassButton(tr("Wyczyść naukę"),
                              GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral));
    connect(m_reset, &QAbstractButton::clicked, this, &LearnedPanel::askToReset);
    line->addWidget(m_reset);
    m_content->addWidget(footer);
}

QWidget *LearnedPanel::row(const LearnedTerm &term)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    GlassLabel *misheard = PanelParts::rowText(term.pair.misheard, GlassColor::textSecondary);
    // Ignoring the text's own width lets both words share the free space equally, which keeps the
    // columns aligned from row to row. In a row 700 wide, the arrow's 24, the trailing 240 and
    // three gaps of 12 leave 200 for each word.
    misheard->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(misheard, 1);
    auto *arrow = new GlassSymbolView(QStringLiteral("arrow.right"), 12, GlassColor::textTertiary);
    arrow->setFixedWidth(24);
    line->addWidget(arrow);
    GlassLabel *correct = PanelParts::rowText(term.pair.correct, GlassColor::textPrimary, true);
    correct->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(correct, 1);

    auto *trailing = new QWidget;
    trailing->setFixedWidth(240);
    auto *group = new QHBoxLayout(trailing);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(6);
    group->addStretch(1);
    group->addWidget(sourceBadge(term.source));
    // The badge depends only on whether the term has a rule ID.
    group->addWidget(kindBadge(term.ruleID.has_value()));
    auto *undo = new ToolIconButton(QStringLiteral("arrow.uturn.backward"), tr("Cofnij"), 28);
    // Copied for the click handler, because term refers to a list that is gone once follow
    // returns.
    const QUuid id = term.id;
    // Blocked too, so the same correction is not learned again by itself.
    connect(undo, &QAbstractButton::clicked, this, [this, id] { m_learning.undo(id, true); });
    m_undo.append(undo);
    group->addWidget(undo);
    line->addWidget(trailing);
    return row;
}

void LearnedPanel::askToReset()
{
    // The reset is only passed along as the action for the question; nothing is cleared here. The
    // rows are not refreshed here either, as that happens through the store's signal and follow.
    m_question = confirmDestructive(
        this, tr("Wyczyścić wszystko, czego Velmora się nauczył?"),
        tr("Nauczone reguły i słowa znikną ze słownika. Twoje własne wpisy zostaną."),
        tr("Wyczyść naukę"), [this] { m_learning.resetAll(); });
}
