/*
 * Edits a draft copy of a mode in a modal sheet and hands it out only on save. The build functions
 * make the controls from m_draft; each control writes its change into m_draft and calls edited(),
 * which brings everything that depends on the draft up to date. Because edited() reaches widgets
 * of every part, it may run only once header, panels, test panel and footer exist. Cancelling
 * drops the draft, while save() passes a copy with a trimmed name to the callback and closes the
 * sheet.
 */
#include "UI/Main/Modes/AIModeEditorSheet.h"

#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Main/MainGlassPage.h"
#include "UI/Main/Modes/AIModeDeadlineStepper.h"
#include "UI/Main/Modes/AIModeSymbols.h"
#include "UI/Main/Modes/AIModeTestPanel.h"
#include "UI/Main/Modes/AIModeTexts.h"
#include "UI/Main/SheetPlacement.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Main/Tools/ToolTextArea.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The exact text searched for in a prompt, letter case included.
const char *const dictionaryMarker = "{DICTIONARY}";

// A column that indents its content under a row's title.
QWidget *indentedRow(QWidget *content, int leading, int below)
{
    // The holder takes over the content through its layout, but has no parent itself until the
    // caller places it.
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(leading, 0, 0, below);
    layout->addWidget(content);
    return holder;
}

// Whether the sheet opens in a window too short for its ideal height.
bool opensShort(const QWidget *parent)
{
    // The margin counts twice, above and below the sheet. A window that fits the ideal height
    // exactly is not short, and neither is a sheet without a parent.
    const QWidget *owner = parent ? parent->window() : nullptr;
    return owner && owner->height() - 2 * SheetPlacement::margin <
                        AIModeEditorSheet::idealSheetSize.height();
}

} // namespace

// The draft is copied from m_request because the parameter has been moved from by then, so
// m_request must be initialised before m_draft. m_request keeps the mode as it was at opening,
// which subtitle() compares against. m_short is measured once, before the build functions that
// read it, and does not follow later changes of the window.
AIModeEditorSheet::AIModeEditorSheet(AIModeEditorRequest request, ModeTester tester, OnSave onSave,
                                     QWidget *parent)
    : QDialog(parent)
    , m_request(std::move(request))
    , m_onSave(std::move(onSave))
    , m_draft(m_request.mode)
    , m_short(opensShort(parent))
{
    setModal(true);
    SheetPlacement::makeSheet(*this);
    setWindowTitle(m_request.isNew ? tr("Nowy tryb") : tr("Edytuj tryb"));
    setMinimumSize(minimumSheetSize);
    setMaximumSize(maximumSheetSize);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *header = buildHeader();
    column->addWidget(header);

    // A short sheet trims its bands so that the prompt shows when it opens.
    auto *scroll = new MainGlassPage(m_short ? 10 : 18);
    scroll->column()->setContentsMargins(24 - 22, m_short ? 0 : 6, 24 - 22, 18);
    scroll->addWidget(buildSettingsPanel());
    scroll->addWidget(buildPromptPanel());
    m_test = new AIModeTestPanel(m_draft, std::move(tester));
    scroll->addWidget(m_test);
    column->addWidget(scroll, 1);
    QWidget *footer = buildFooter();
    column->addWidget(footer);

    auto *dressing = new DuskWindowModifier(WindowBackdropRole::sheet, false, content, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(dressing);
    // The first pass fills the validation line and the subtitle, which were built empty, and hides
    // what the draft does not need. It comes before openingHeight, because hidden widgets no
    // longer count in the size hints measured there.
    edited();
    resize(idealSheetSize.width(), openingHeight(*header, *scroll, *footer));
}

int AIModeEditorSheet::openingHeight(const QWidget &header, const QScrollArea &scroll,
                                     const QWidget &footer)
{
    // At its ideal height the settings fill the view and the prompt starts
    // at its bottom: where the window has the room, the sheet takes what its
    // content asks, so the prompt shows as it opens. The window bounds it.
    const QWidget *content = scroll.widget();
    // The widget inside the scroll area is asked, since the size hint of a QScrollArea itself is
    // capped and would not tell the full height. The sum is then clamped: short content still gets
    // the ideal height, and content beyond the maximum scrolls.
    const int asked = header.sizeHint().height() + (content ? content->sizeHint().height() : 0) +
                      footer.sizeHint().height();
    return std::clamp(asked, idealSheetSize.height(), maximumSheetSize.height());
}

// Rests on validationMessage, so the guard in save() and the state of the button cannot disagree
// about what is valid.
bool AIModeEditorSheet::canSave(const AIMode &draft)
{
    return !validationMessage(draft);
}

std::optional<QString> AIModeEditorSheet::validationMessage(const AIMode &draft)
{
    // The name is checked first, so when both fields are blank only the name's message shows. Text
    // made only of spaces counts as empty.
    if (draft.name.trimmed().isEmpty())
        return tr("Podaj nazwę trybu.");
    if (draft.prompt.trimmed().isEmpty())
        return tr("Prompt nie może być pusty.");
    return std::nullopt;
}

bool AIModeEditorSheet::showsDictionaryHint(const AIMode &draft)
{
    // A blank prompt gets no hint, as validation already speaks about it. "Popraw tekst" gets one,
    // "Popraw {DICTIONARY}" does not.
    return !draft.prompt.trimmed().isEmpty() &&
           !draft.prompt.contains(QLatin1String(dictionaryMarker));
}

bool AIModeEditorSheet::showsRestore(const AIMode &draft)
{
    // Only the prompt is compared: a shipped mode with a new name or icon but its shipped prompt
    // has nothing to restore, and a mode without a shipped version never offers it.
    const std::optional<AIMode> shipped = AIModeTexts::shippedVersion(draft);
    return shipped && shipped->prompt != draft.prompt;
}

QString AIModeEditorSheet::subtitle(const AIModeEditorRequest &request, const AIMode &draft)
{
    // A new mode shows its name only once it differs from the one it was opened with: for "Nowy",
    // typing "Nowy " still gives the blank text and "Nowy 2" gives the name. A stored mode shows
    // its name from the start.
    const QString name = draft.name.trimmed();
    if (name.isEmpty() || (request.isNew && name == request.mode.name))
        return QStringLiteral(" ");
    return name;
}

QWidget *AIModeEditorSheet::buildHeader()
{
    auto *header = new QWidget;
    m_headerRow = new QHBoxLayout(header);
    m_headerRow->setContentsMargins(28, m_short ? 14 : 24, 28, m_short ? 8 : 14);
    m_headerRow->setSpacing(14);
    // This badge lasts only until the next edited(), which puts another in its place, so keep no
    // other pointer to it.
    m_headerIcon = new GlassIconBadge(m_draft.symbol, 44, GlassColor::accent);
    m_headerRow->addWidget(m_headerIcon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = new GlassLabel(m_request.isNew ? tr("Nowy tryb") : tr("Edytuj tryb"),
                             GlassFont::display(20, QFont::DemiBold), GlassColor::textPrimary);
    m_title->setShadow(0.25);
    m_subtitle =
        new GlassLabel(QString(), GlassFont::ui(14, QFont::Normal), GlassColor::textSecondary);
    m_subtitle->setSingleLine(Qt::ElideRight);
    m_subtitle->setShadow(0.25);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    m_headerRow->addLayout(texts, 1);
    m_headerRow->addSpacing(12);
    // Decided once: no control of the sheet changes builtInKey, so edited() has no need to update
    // the badge.
    if (m_draft.builtInKey) {
        m_builtIn = new GlassBadge(tr("Wbudowany"), QStringLiteral("shippingbox"),
                                   GlassBadge::Tone::neutral);
        m_headerRow->addWidget(m_builtIn);
    }
    return header;
}

QWidget *AIModeEditorSheet::buildSettingsPanel()
{
    auto *panel = new GlassPanel({m_short ? 16.0 : 22.0, 28, std::nullopt, Qt::AlignLeft, 6});

    m_name = new GlassTextField(tr("Nazwa trybu"));
    m_name->setText(m_draft.name);
    m_name->setMaximumWidth(300);
    m_name->setMinimumWidth(220);
    // The name goes into the draft as typed, spaces included. Trimming is left to the checks and
    // to save(), so the field is not rewritten under the cursor.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft.name = text;
        edited();
    });
    panel->addRow(new GlassRow(tr("Nazwa"), std::nullopt, QStringLiteral("character.cursor.ibeam"),
                               false, m_name));
    panel->addRow(new GlassRowSeparator(0));

    m_symbols = new AIModeSymbolGrid(m_draft.symbol, 8);
    connect(m_symbols, &AIModeSymbolGrid::selectionWritten, this, [this](const QString &symbol) {
        m_draft.symbol = symbol;
        edited();
    });
    // Beside its title in a short sheet, under it otherwise.
    panel->addRow(new GlassRow(tr("Ikona"), std::nullopt, QStringLiteral("square.grid.2x2"), false,
                               m_short ? m_symbols : nullptr));
    if (!m_short)
        panel->addRow(indentedRow(m_symbols, 44, 8));
    panel->addRow(new GlassRowSeparator(0));

    // The kind travels as an int inside a QVariant. The options, the initial selection and the
    // cast in the handler must keep to the same type for a choice to match.
    m_kind = new GlassSegmentedPicker(
        {{QVariant::fromValue(static_cast<int>(AIModeKind::cleanup)),
          AIModeTexts::title(AIModeKind::cleanup), QStringLiteral("checkmark.seal")},
         {QVariant::fromValue(static_cast<int>(AIModeKind::rewrite)),
          AIModeTexts::title(AIModeKind::rewrite), QStringLiteral("arrow.triangle.2.circlepath")}},
        QVariant::fromValue(static_cast<int>(m_draft.kind)), false);
    connect(m_kind, &GlassSegmentedPicker::selectionWritten, this, [this](const QVariant &value) {
        m_draft.kind = static_cast<AIModeKind>(value.toInt());
        edited();
    });
    panel->addRow(new GlassRow(tr("Rodzaj"), std::nullopt, QStringLiteral("slider.horizontal.3"),
                               false, m_kind));
    m_kindCaption = new ToolCaption(AIModeTexts::explanation(m_draft.kind));
    panel->addRow(indentedRow(m_kindCaption, 44, 8));
    panel->addRow(new GlassRowSeparator(0));

    // A fractional limit stays in the draft until the stepper is used: 7.5 is saved as 7.5 if
    // nobody touches it.
    m_stepper = new AIModeDeadlineStepper(m_draft.deadlineSeconds);
    connect(m_stepper, &AIModeDeadlineStepper::secondsWritten, this, [this](double seconds) {
        m_draft.deadlineSeconds = seconds;
        edited();
    });
    panel->addRow(new GlassRow(tr("Limit czasu"), tr("Po tym czasie wklejany jest surowy tekst."),
                               QStringLiteral("timer"), false, m_stepper));
    return panel;
}

QWidget *AIModeEditorSheet::buildPromptPanel()
{
    auto *panel = new GlassPanel(
        {m_short ? 16.0 : 22.0, 28, std::nullopt, Qt::AlignLeft, m_short ? 10.0 : 14.0});
    auto *trailing = new QWidget;
    m_promptHeaderTrailing = new QHBoxLayout(trailing);
    m_promptHeaderTrailing->setContentsMargins(0, 0, 0, 0);
    m_restore = new GlassButton(tr("Przywróć oryginalny"), QStringLiteral("arrow.uturn.backward"),
                                {GlassButtonStyle::Kind::neutral, GlassButtonStyle::Size::small,
                                 GlassButtonStyle::Shape::capsule, false});
    m_promptHeaderTrailing->addWidget(m_restore);
    connect(m_restore, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<AIMode> shipped = AIModeTexts::shippedVersion(m_draft)) {
            // The draft is changed before the field, so a textChanged caused by setText finds
            // equal text and returns, and edited() runs once, below. Name, icon, kind and limit
            // keep the user's changes.
            m_draft.prompt = shipped->prompt;
            m_prompt->setText(m_draft.prompt);
            edited();
        }
    });
    panel->addRow(new GlassSectionHeader(tr("Prompt"), QStringLiteral("text.quote"), trailing));

    m_prompt = new ToolTextArea(170, 280, tr("Prompt"));
    m_prompt->setText(m_draft.prompt);
    connect(m_prompt, &ToolTextArea::textChanged, this, [this](const QString &text) {
        if (text == m_draft.prompt)
            return;
        m_draft.prompt = text;
        edited();
    });
    panel->addRow(m_prompt);
    // The marker is inserted after translation, so the caption names the same text that
    // showsDictionaryHint looks for.
    panel->addRow(new ToolCaption(
        tr("Znacznik %1 zostanie zastąpiony listą słów ze Słownika (przy pustym Słowniku ta "
           "linia znika). Zakończ prompt poleceniem, by model zwrócił tylko wynik.")
            .arg(QLatin1String(dictionaryMarker))));
    m_dictionaryHint =
        new ToolStatusLine(tr("Ten prompt nie używa Słownika, więc model nie zobaczy Twoich słów."),
                           InlineStatus::Tone::neutral);
    panel->addRow(m_dictionaryHint);
    return panel;
}

QWidget *AIModeEditorSheet::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(28, m_short ? 8 : 10, 28, m_short ? 14 : 20);
    row->setSpacing(12);
    m_validation = new ToolStatusLine(QString(), InlineStatus::Tone::neutral);
    row->addWidget(m_validation);
    row->addStretch();
    m_cancel = new GlassButton(tr("Anuluj"),
                               {GlassButtonStyle::Kind::neutral, GlassButtonStyle::Size::large,
                                GlassButtonStyle::Shape::roundedRectangle, false});
    m_cancel->setMinimumWidth(110);
    m_save = new GlassButton(m_request.isNew ? tr("Dodaj tryb") : tr("Zapisz"),
                             QStringLiteral("checkmark"),
                             {GlassButtonStyle::Kind::accent, GlassButtonStyle::Size::large,
                              GlassButtonStyle::Shape::roundedRectangle, false});
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_save, &QAbstractButton::clicked, this, &AIModeEditorSheet::save);
    // Kept as a member because edited() has to switch it off along with the button; otherwise the
    // keys would stay active for an invalid draft. Qt maps CTRL to the Command key on macOS.
    m_saveShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(m_saveShortcut, &QShortcut::activated, this, &AIModeEditorSheet::save);
    return footer;
}

// Must follow every write to m_draft, also from controls added later: nothing else refreshes the
// dependent widgets. It recomputes all of them from the draft, so it does not matter which field
// changed.
void AIModeEditorSheet::edited()
{
    const std::optional<QString> invalid = validationMessage(m_draft);
    m_validation->setVisible(invalid.has_value());
    if (invalid)
        m_validation->setStatus(*invalid, InlineStatus::Tone::neutral);
    m_save->setEnabled(!invalid);
    m_saveShortcut->setEnabled(!invalid);
    m_subtitle->setText(subtitle(m_request, m_draft));
    m_restore->setVisible(showsRestore(m_draft));
    m_dictionaryHint->setVisible(showsDictionaryHint(m_draft));
    m_kindCaption->setText(AIModeTexts::explanation(m_draft.kind));

    // The badge takes its symbol when constructed, so a new one is made on each edit, even for a
    // letter typed into the name.
    auto *icon = new GlassIconBadge(m_draft.symbol, 44, GlassColor::accent);
    // The layout hands back the old icon's item: ours to delete.
    const std::unique_ptr<QLayoutItem> replaced(m_headerRow->replaceWidget(m_headerIcon, icon));
    // Replacing takes the old badge out of the layout but leaves it a child of the header, so it
    // has to be deleted. That comes after the swap, because replaceWidget finds the place by the
    // old widget.
    delete m_headerIcon;
    m_headerIcon = icon;
    // The panel gets the draft as it stands, with the name untrimmed and possibly while it is
    // still invalid.
    m_test->setMode(m_draft);
}

void AIModeEditorSheet::save()
{
    // Guards the slot itself, so an invalid draft is not handed out even if save() is reached
    // other than through the button or the shortcut.
    if (!canSave(m_draft))
        return;
    // Trims a copy and leaves the draft alone. "  Mail " is saved as "Mail", but the prompt keeps
    // its outer spaces and line breaks.
    AIMode saved = m_draft;
    saved.name = saved.name.trimmed();
    // Called before accept(), so the mode has been handed over by the time the dialog reports that
    // it was accepted. isNew lets the receiver tell an added mode from a changed one.
    if (m_onSave)
        m_onSave(saved, m_request.isNew);
    accept();
}
