/*
 * Builds the correction panel's widgets and ties them to the model in both directions. An edit in
 * the field goes to the model's text; textChanged then asks previewFor for a new preview and
 * stores it, and previewChanged redraws the symbol, the sentence and the state of the submit
 * button. Return and the submit button share one path, which checks the preview before calling
 * onSubmit. Height changes are only announced here; CorrectionPanel does the resizing. It calls
 * start() once it is on screen, for the first preview and the focus.
 */
#include "UI/Correction/CorrectionView.h"

#include "UI/Correction/CorrectionModel.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Glass/GlassTokens.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

GlassButtonStyle smallCapsule(GlassButtonStyle::Kind kind)
{
    return {kind, GlassButtonStyle::Size::small, GlassButtonStyle::Shape::capsule, false};
}

} // namespace

CorrectionView::CorrectionView(CorrectionModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("correction-view"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin, margin, margin, margin);
    auto *surface =
        new GlassSurfaceWidget(GlassSurfaceKind::panel, GlassShape::roundedRectangle(cornerRadius),
                               whiteAt(0.22), false, this);
    // 460 minus twice 16 leaves 428 for the glass. CorrectionPanel works out its input region and
    // outline from the same margin and corner radius, so glass and clickable area match only while
    // both use these constants.
    surface->setFixedWidth(panelWidth - 2 * margin);
    outer->addWidget(surface);
    auto *column = new QVBoxLayout(surface);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(
        new GlassIconBadge(QStringLiteral("pencil.and.scribble"), 32, std::nullopt, surface));
    auto *title = new GlassLabel(tr("Popraw w Velmora"),
                                 GlassFont::face(QStringLiteral("Manrope-SemiBold"), 15),
                                 GlassColor::textPrimary, surface);
    header->addWidget(title);
    header->addStretch();
    // Read once: the model has no signal for shortcutText, so it has to be set before the view is
    // built.
    m_shortcut =
        new GlassLabel(m_model.shortcutText, GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                       GlassColor::textTertiary, surface);
    header->addWidget(m_shortcut);
    column->addLayout(header);

    m_selection = new GlassLabel(selectionText(m_model.original()),
                                 GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                                 GlassColor::textSecondary, surface);
    m_selection->setWrapping(2, Qt::ElideMiddle);
    column->addWidget(m_selection);

    m_field = new GlassMultilineField(tr("Poprawna wersja"), 1, maxFieldLines, surface);
    // Filled before the connections below exist, so the starting text asks for no preview; start()
    // does that.
    m_field->setText(m_model.text());
    column->addWidget(m_field);

    auto *preview = new QHBoxLayout;
    preview->setSpacing(6);
    m_symbol =
        new GlassSymbolView(QStringLiteral("keyboard"), 11, GlassColor::textTertiary, surface);
    m_symbol->setFixedSize(14, 16);
    preview->addWidget(m_symbol, 0, Qt::AlignTop);
    m_sentence = new GlassLabel(QString(), GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                                GlassColor::textSecondary, surface);
    m_sentence->setWrapping();
    preview->addWidget(m_sentence, 1);
    column->addLayout(preview);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel =
        new GlassButton(tr("Anuluj"), smallCapsule(GlassButtonStyle::Kind::neutral), surface);
    m_submit = new GlassButton(tr("Popraw"), smallCapsule(GlassButtonStyle::Kind::accent), surface);
    // The buttons never take the focus, so neither Tab nor a click on one moves the typing out of
    // the field.
    for (GlassButton *button : {m_cancel, m_submit}) {
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    connect(m_field, &GlassMultilineField::textEdited, this,
            [this](const QString &text) { m_model.setText(text); });
    connect(m_field, &GlassMultilineField::returnPressed, this, &CorrectionView::submit);
    connect(m_field, &GlassMultilineField::shownLinesChanged, this,
            &CorrectionView::contentHeightChanged);
    connect(&m_model, &CorrectionModel::originalChanged, this, [this] {
        m_selection->setText(selectionText(m_model.original()));
        Q_EMIT contentHeightChanged();
    });
    connect(m_submit, &QAbstractButton::clicked, this, &CorrectionView::submit);
    // The callback is looked up at the click, so it may be assigned after the view is built.
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model.onCancel(); });
    // The user's own edit comes back here with the text the field already shows; only a text set
    // from elsewhere is written into it. The preview is renewed in both cases.
    connect(&m_model, &CorrectionModel::textChanged, this, [this](const QString &text) {
        if (m_field->text() != text)
            m_field->setText(text);
        m_model.setPreview(m_model.previewFor(text));
    });
    connect(&m_model, &CorrectionModel::previewChanged, this, &CorrectionView::refreshPreview);
    // No signal announces the preview the model already holds, so it is drawn once by hand; the
    // default, unchanged, leaves the submit button disabled.
    refreshPreview();
}

QString CorrectionView::selectionText(const QString &original)
{
    // The model keeps the original untrimmed; only this shown line drops the outer whitespace.
    return tr("Zaznaczone: „%1”").arg(original.trimmed());
}

QString CorrectionView::list(const QList<TermCorrection> &pairs)
{
    // No pairs give an empty string; two give "a → b, c → d".
    QStringList parts;
    for (const TermCorrection &pair : pairs)
        parts.append(pair.misheard + QStringLiteral(" → ") + pair.correct);
    return parts.join(QStringLiteral(", "));
}

CorrectionView::PreviewLine CorrectionView::previewLine(const SelfLearning::ManualPreview &preview)
{
    using Kind = SelfLearning::ManualPreview::Kind;
    const QString arrows = QStringLiteral("arrow.left.arrow.right");
    switch (preview.kind) {
    case Kind::learn: {
        const QString pairs = list(preview.pairs);
        // The rule flag chooses between a promise to correct by itself next time and a mere hint
        // for the AI. Only this kind is drawn in the accent colour.
        return {QStringLiteral("sparkles"), true,
                preview.rule ? tr("Zapamiętam: %1. Następnym razem poprawię to sam.").arg(pairs)
                             : tr("Zapamiętam: %1 jako podpowiedź dla AI. Oba słowa istnieją, "
                                  "więc nie zamieniam ich na sztywno.")
                                   .arg(pairs)};
    }
    case Kind::known:
        return {QStringLiteral("checkmark"), false,
                tr("To już znam: %1. Tylko podmienię tekst.").arg(list(preview.pairs))};
    case Kind::rewrite:
        return {arrows, false,
                tr("Podmienię tekst, ale nie będę się tego uczyć: to zmiana treści, a nie źle "
                   "rozpoznane słowo.")};
    case Kind::off:
        return {arrows, false, tr("Podmienię tekst. Nauka jest wyłączona w Ustawieniach.")};
    // Leaves the switch for the prompt below. Without a default label a compiler can warn when a
    // new kind has no case.
    case Kind::unchanged:
        break;
    }
    return {QStringLiteral("keyboard"), false, tr("Wpisz poprawną wersję i naciśnij Enter.")};
}

void CorrectionView::start()
{
    // When this equals the preview already held, no signal follows and the line the constructor
    // drew still holds.
    m_model.setPreview(m_model.previewFor(m_model.text()));
    m_field->editor()->setFocus(Qt::OtherFocusReason);
    // With everything selected, the first key typed replaces the whole text.
    m_field->selectAll();
}

void CorrectionView::submit()
{
    // Return comes straight from the field, even while the submit button is disabled, so the check
    // is needed here too.
    if (m_model.preview().isUnchanged())
        return;
    m_model.onSubmit();
}

void CorrectionView::refreshPreview()
{
    const PreviewLine line = previewLine(m_model.preview());
    m_symbol->setSystemImage(line.symbol);
    m_symbol->setColor(line.accent ? GlassColor::accent : GlassColor::textTertiary);
    m_sentence->setText(line.sentence);
    // The same test as in submit(), so the button and Return agree.
    m_submit->setEnabled(!m_model.preview().isUnchanged());
}
