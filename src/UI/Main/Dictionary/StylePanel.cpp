/*
 * Lets the user edit a stored style text as a draft and shows how many new corrections have been
 * gathered. Saving, clearing and distilling go to the learning engine, and the panel hears of the
 * results through the store's dataChanged signal and isDistillingChanged. storedChanged() decides
 * whether the draft takes over a new stored text, and follow() sets the buttons, status and
 * spinner from the current state. m_profile is the last stored text seen, which tells an untouched
 * draft from an edited one.
 */
#include "UI/Main/Dictionary/StylePanel.h"

#include "Learning/LearningStore.h"
#include "Learning/SelfLearning.h"
#include "Support/DetachedTask.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolSpinner.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Main/Tools/ToolTextArea.h"

#include <QHBoxLayout>

namespace {

GlassButton *smallNeutralButton(const QString &title)
{
    return new GlassButton(title, GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral));
}

} // namespace

StylePanel::StylePanel(SelfLearning &learning, bool aiEnabled, QWidget *parent)
    : GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 14}, parent)
    , m_learning(learning)
    , m_aiEnabled(aiEnabled)
    , m_profile(learning.store().data().styleProfile)
    , m_spinner(new ToolSpinner(14))
    , m_editor(new ToolTextArea(90, 180, tr("Twój styl")))
    , m_status(new ToolStatusLine(QString(), InlineStatus::Tone::neutral))
    , m_distill(smallNeutralButton(tr("Zaktualizuj teraz")))
    , m_clear(smallNeutralButton(tr("Wyczyść")))
    , m_save(smallNeutralButton(tr("Zapisz")))
{
    addRow(new GlassSectionHeader(tr("Twój styl"), QStringLiteral("text.quote"), m_spinner));
    addRow(new ToolCaption(tr("Velmora sam uzupełnia ten opis co kilka Twoich poprawek stylu: "
                              "powitania, interpunkcję, ton. Działa z trybami AI. Możesz go "
                              "dowolnie zmienić.")));
    addRow(m_editor);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(10);
    footer->addWidget(m_status, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    footer->addWidget(m_distill, 0, Qt::AlignVCenter);
    footer->addWidget(m_clear, 0, Qt::AlignVCenter);
    footer->addWidget(m_save, 0, Qt::AlignVCenter);
    addRow(footer);

    // Filled once when the panel is made; later the draft follows the store
    // only while it holds no edits of the user's.
    m_editor->setText(m_profile);
    // Connected after the first setText(), so filling the editor does not run follow(); the call
    // at the end sets the initial state.
    connect(m_editor, &ToolTextArea::textChanged, this, &StylePanel::follow);
    connect(m_distill, &QAbstractButton::clicked, this, &StylePanel::distillNow);
    connect(m_clear, &QAbstractButton::clicked, this, &StylePanel::clear);
    connect(m_save, &QAbstractButton::clicked, this, &StylePanel::save);
    connect(&m_learning.store(), &LearningStore::dataChanged, this, &StylePanel::storedChanged);
    connect(&m_learning, &SelfLearning::isDistillingChanged, this, &StylePanel::follow);
    follow();
}

QString StylePanel::statusText(bool aiEnabled, qint64 samplesSinceDistill)
{
    if (!aiEnabled)
        return tr("Włącz tryb AI, aby Velmora uczył się Twojego stylu.");
    return tr("Nowe poprawki stylu: %1 z %2 do następnej aktualizacji.")
        .arg(samplesSinceDistill)
        .arg(SelfLearning::distillAfterSamples);
}

void StylePanel::setAIEnabled(bool enabled)
{
    m_aiEnabled = enabled;
    follow();
}

QString StylePanel::draft() const
{
    return m_editor->text();
}

void StylePanel::setDraft(const QString &text)
{
    m_editor->setText(text);
}

void StylePanel::save()
{
    // The engine keeps the first 700 characters.
    m_learning.setStyleProfile(draft());
}

void StylePanel::clear()
{
    // The draft is emptied here as well, because storedChanged() would leave a draft with unsaved
    // edits as it is.
    setDraft(QString());
    m_learning.setStyleProfile(QString());
}

void StylePanel::distillNow()
{
    // The task captures the engine and not the panel, so it does not need the panel to stay open.
    SelfLearning &learning = m_learning;
    detachTask([&learning] { return learning.distillStyle(); });
}

void StylePanel::storedChanged()
{
    const QString stored = m_learning.store().data().styleProfile;
    if (stored != m_profile) {
        // Compared before m_profile is overwritten. With "A" stored and "A" in the editor, a new
        // "B" replaces the draft; an edited "A!" stays, and saving is then measured against "B".
        const bool unedited = draft() == m_profile;
        m_profile = stored;
        if (unedited)
            setDraft(stored);
    }
    follow();
}

void StylePanel::follow()
{
    const LearningData &data = m_learning.store().data();
    const bool distilling = m_learning.isDistilling();
    m_spinner->setVisible(distilling);
    m_status->setStatus(statusText(m_aiEnabled, data.samplesSinceDistill),
                        InlineStatus::Tone::neutral);
    // Offered from the first new correction on, without waiting for distillAfterSamples. A run in
    // progress only disables the button, so it keeps its place in the footer.
    m_distill->setVisible(m_aiEnabled && data.samplesSinceDistill >= 1);
    m_distill->setEnabled(!distilling);
    m_clear->setVisible(!data.styleProfile.isEmpty());
    m_save->setEnabled(draft() != data.styleProfile);
}
