/*
 * Lets the user try a real dictation: a field that takes pastes, a status line that follows the
 * dictation phase, and warnings about the model and accessibility. Success is reached by two
 * routes, text arriving in the field or a delayed look at the clipboard counter after a take, and
 * both end in markSuccess(), where the first one wins and stays. The status line and the model
 * warning are deleted and built again on each change, so the pointers to their parts can be null
 * and must not be kept by callers. The green outline is a separate widget laid over the card and
 * moved along with it.
 */
#include "UI/Onboarding/TryItStep.h"

#include "App/Settings/AppSettings.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Logging/UILog.h"
#include "Transcription/LocalModelStore.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassCard.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/MainBanners.h"
#include "UI/Onboarding/OnboardingModel.h"
#include "UI/Onboarding/OnboardingPieces.h"
#include "UI/Onboarding/PasteOnlyTextView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How far the outline widget reaches beyond the card on each side, which leaves room for the glow.
// placeOutline() adds this margin and paintEvent() takes it off again, so both have to use the
// same value.
constexpr int outlineGlow = 10;

QString text(const char *source)
{
    return QCoreApplication::translate("TryItStep", source);
}

QFont regular(double size)
{
    return GlassFont::face(QStringLiteral("Inter-Regular"), size);
}

// A symbol beside a wrapping text.
QWidget *labelled(const QString &symbol, GlassLabel *label, const QColor &colour, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(new GlassSymbolView(symbol, 12, colour, row), 0, Qt::AlignTop);
    // The callers create the label without a parent. From here the row owns it, and deleting the
    // row deletes the label too.
    label->setParent(row);
    line->addWidget(label, 1);
    return row;
}

} // namespace

QString TryItStep::instruction(const QString &keyName)
{
    return text("Przytrzymaj %1 i powiedz coś. Puść klawisz, a tekst wklei się poniżej.")
        .arg(keyName);
}

// There is no default label, so the compiler can warn about a phase that is not handled; such a
// value would give an empty text.
QString TryItStep::phaseText(DictationPhase phase)
{
    switch (phase) {
    case DictationPhase::idle:
        return text("Czekam na skrót...");
    case DictationPhase::recording:
        return text("Słucham... mów swobodnie");
    case DictationPhase::paused:
        return text("Pauza");
    case DictationPhase::transcribing:
        return text("Transkrybuję...");
    case DictationPhase::enhancing:
        return text("Poprawiam z AI...");
    }
    return {};
}

QString TryItStep::phaseSymbol(DictationPhase phase)
{
    switch (phase) {
    case DictationPhase::idle:
        return QStringLiteral("keyboard");
    case DictationPhase::recording:
        return QStringLiteral("waveform");
    case DictationPhase::paused:
        return QStringLiteral("pause.circle");
    case DictationPhase::transcribing:
    case DictationPhase::enhancing:
        return QStringLiteral("ellipsis.circle");
    }
    return {};
}

// Whitespace alone does not count: a field holding only a space and a line break is trimmed to
// nothing and gives false.
bool TryItStep::isSuccessText(const QString &text)
{
    return !text.trimmed().isEmpty();
}

// Any difference from the baseline counts, not just an increase. With an empty field, no success
// yet and a baseline of 7, a count of 8 gives true and a count of 7 gives false. Text in the field
// gives false whatever the count, since textChanged() reports that success.
bool TryItStep::clipboardFallbackSucceeds(bool succeeded, const QString &text, qint64 baseline,
                                          qint64 changeCount)
{
    if (succeeded || isSuccessText(text))
        return false;
    return changeCount != baseline;
}

// The phase is read at once, so a page opened in the middle of a take shows that take's state.
// Without the callable it starts as idle.
TryItStep::TryItStep(OnboardingModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_phase(model.services().dictationPhase ? model.services().dictationPhase()
                                              : DictationPhase::idle)
{
    const OnboardingServices &services = model.services();
    if (services.pasteboardChangeCount)
        m_baseline = services.pasteboardChangeCount();

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    m_header = new OnboardingHeader(QStringLiteral("text.cursor"), text("Wypróbuj"),
                                    instruction(keyName()), this);
    stack->addWidget(m_header);

    auto *card = new GlassCard({GlassCard::Style::inset, 0, 18, 10}, this);
    m_field = new PasteOnlyTextView(
        text("Tutaj pojawi się to, co powiesz. Pole nie przyjmuje pisania, tylko dyktowanie."),
        true, card);
    m_field->setFixedHeight(124);
    card->addRow(m_field);
    m_card = card;
    stack->addWidget(card);
    // A child of the step and not of the card, because a child would be clipped at the card's
    // edges and the glow lies outside them. It is in no layout, so placeOutline() has to set its
    // geometry.
    m_outline = new SuccessOutline(this);
    // The outline covers the whole card, so without this it would take the clicks meant for the
    // field.
    m_outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_outline->hide();
    // The layout moves and resizes the card without telling the outline; the filter is how the
    // step learns of it.
    card->installEventFilter(this);

    m_statusRow = new QHBoxLayout;
    m_statusRow->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_statusRow);
    m_modelSlot = new QVBoxLayout;
    m_modelSlot->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_modelSlot);
    auto *warning = new GlassLabel(text("Bez uprawnienia Dostępność skrót nie działa, a tekst "
                                        "trafi tylko do schowka. Wróć do kroku Uprawnienia."),
                                   regular(12), GlassColor::warning);
    warning->setWrapping();
    m_accessibilityWarning =
        labelled(QStringLiteral("hand.raised"), warning, GlassColor::warning, this);
    stack->addWidget(m_accessibilityWarning);

    connect(m_field, &QPlainTextEdit::textChanged, this, &TryItStep::textChanged);
    if (services.watchDictationPhase)
        services.watchDictationPhase(this, [this] { phaseChanged(); });
    // The header always names the key, but the keycap exists only while the status line shows the
    // idle phase, so it is tested first.
    connect(&services.settings, &AppSettings::hotkeyChanged, this, [this] {
        m_header->setSubtitle(instruction(keyName()));
        if (m_keycap)
            m_keycap->setKeyName(keyName());
    });
    connect(&services.settings, &AppSettings::sttEngineChanged, this, &TryItStep::showModelWarning);
    connect(&services.modelStore, &LocalModelStore::statusChanged, this,
            &TryItStep::showModelWarning);
    connect(&services.accessibility, &AccessibilityWatcher::trustedChanged, this,
            &TryItStep::showAccessibilityWarning);
    // The connections above react only to later changes, so the present state is shown once by
    // hand.
    showStatus();
    showModelWarning();
    showAccessibilityWarning();
}

// The service's callable takes precedence over the key stored in the settings.
QString TryItStep::keyName() const
{
    const OnboardingServices &services = m_model.services();
    return (services.hotkey ? services.hotkey() : services.settings.hotkey()).displayName();
}

QString TryItStep::statusText() const
{
    return m_statusLabel ? m_statusLabel->text() : QString();
}

void TryItStep::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored, and it must not move the baseline. A show made by the program does, so
    // clipboard changes from before the page appeared are not counted. After a success the
    // baseline is no longer needed.
    if (!event->spontaneous() && m_model.services().pasteboardChangeCount && !m_succeeded)
        m_baseline = m_model.services().pasteboardChangeCount();
}

void TryItStep::textChanged()
{
    // Logs only the length, so the dictated words stay out of the log.
    qCDebug(Log::ui(), "Try-it field holds %lld chars",
            static_cast<long long>(m_field->toPlainText().size()));
    if (isSuccessText(m_field->toPlainText()))
        markSuccess(false);
}

void TryItStep::phaseChanged()
{
    const DictationPhase phase = m_model.services().dictationPhase();
    // The previous phase has to be saved before it is overwritten, since only the step from a busy
    // phase to idle ends a take. Enhancing to idle starts the clipboard check; idle to idle does
    // not.
    const DictationPhase old = m_phase;
    m_phase = phase;
    if (old != DictationPhase::idle && phase == DictationPhase::idle) {
        const QPointer<TryItStep> self(this);
        // The delay gives a paste time to reach the field. If the text arrives within the 600 ms,
        // textChanged() has already marked the success and the check then does nothing.
        QTimer::singleShot(clipboardCheckDelayMs, this, [self] {
            if (self)
                self->checkClipboardFallback();
        });
    }
    showStatus();
}

void TryItStep::checkClipboardFallback()
{
    // Without a counter there is nothing to compare, and m_baseline was never set from one.
    const auto &count = m_model.services().pasteboardChangeCount;
    if (!count)
        return;
    if (clipboardFallbackSucceeds(m_succeeded, m_field->toPlainText(), m_baseline, count()))
        markSuccess(true);
}

// Only the first call has an effect, so it alone decides which of the two success messages is
// shown.
void TryItStep::markSuccess(bool copiedOnly)
{
    if (m_succeeded)
        return;
    // Both flags have to be set before the calls below: showStatus() picks its message from them,
    // and placeOutline() shows the outline only when m_succeeded is true.
    m_succeeded = true;
    m_copiedOnly = copiedOnly;
    qCInfo(Log::ui(), "Try-it succeeded%s", copiedOnly ? " through the clipboard" : "");
    showStatus();
    placeOutline();
}

// Builds the status line afresh. The keycap and waveform are children of the deleted widget, so
// their pointers are cleared at once; m_statusLabel is assigned in either branch below. On the
// first call m_status is null and the delete does nothing.
void TryItStep::showStatus()
{
    delete m_status;
    m_status = new QWidget(this);
    m_keycap = nullptr;
    m_waveform = nullptr;
    auto *line = new QHBoxLayout(m_status);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // Success outranks the phase: later takes still call this function, but the message stays.
    if (m_succeeded) {
        m_statusLabel = new GlassLabel(
            m_copiedOnly ? text("Tekst jest w schowku. Naciśnij Ctrl+V, aby go wkleić.")
                         : text("Działa! Tak samo zadziała w każdej aplikacji."),
            GlassFont::face(QStringLiteral("Manrope-SemiBold"), 15), GlassColor::success, m_status);
        line->addWidget(new GlassSymbolView(QStringLiteral("checkmark.circle.fill"), 15,
                                            GlassColor::success, m_status));
        line->addWidget(m_statusLabel);
    } else {
        m_statusLabel =
            new GlassLabel(phaseText(m_phase), regular(14), GlassColor::textSecondary, m_status);
        line->addWidget(
            new GlassSymbolView(phaseSymbol(m_phase), 14, GlassColor::textSecondary, m_status));
        line->addWidget(m_statusLabel);
        // The keycap appears only while idle and the waveform only while recording; in the paused,
        // transcribing and enhancing phases both pointers stay null.
        if (m_phase == DictationPhase::idle) {
            m_keycap = new OnboardingKeycap(keyName(), 26, m_status);
            line->addWidget(m_keycap);
        } else if (m_phase == DictationPhase::recording) {
            m_waveform = new OnboardingWaveform(9, 2.5, 3, 16, m_status);
            line->addWidget(m_waveform);
        }
    }
    line->addStretch(1);
    m_statusRow->addWidget(m_status);
}

void TryItStep::showModelWarning()
{
    // The text and the button belong to this widget and go with it. All three pointers are cleared
    // before the early return, so when no banner is needed the accessors give null.
    delete m_modelWarning;
    m_modelWarning = nullptr;
    m_modelWarningText = nullptr;
    m_modelButton = nullptr;
    const OnboardingServices &services = m_model.services();
    const auto banner =
        ModelBanner::from(services.settings.sttEngine(), services.modelStore.status());
    if (!banner)
        return;
    // Only a missing model gets the button back to the model step. In the other branch
    // m_modelButton stays null.
    if (banner->kind == ModelBanner::Kind::missing) {
        m_modelWarning = new QWidget(this);
        auto *line = new QHBoxLayout(m_modelWarning);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        m_modelWarningText = new GlassLabel(
            text("Model lokalny nie jest pobrany, więc dyktowanie jeszcze nie zadziała."),
            regular(12), GlassColor::warning);
        m_modelWarningText->setWrapping();
        line->addWidget(labelled(QStringLiteral("arrow.down.circle"), m_modelWarningText,
                                 GlassColor::warning, m_modelWarning),
                        1);
        line->addSpacing(8);
        m_modelButton =
            new GlassButton(text("Wróć do kroku Model"),
                            {GlassButtonStyle::Kind::neutral, GlassButtonStyle::Size::small,
                             GlassButtonStyle::Shape::capsule, false},
                            m_modelWarning);
        // The delayed jump runs when this step may already be gone, so the lambdas capture the
        // model instead of the step, and the model is also the timer's context.
        OnboardingModel &model = m_model;
        connect(m_modelButton, &QAbstractButton::clicked, this, [&model] {
            // Leaving the step destroys it: the jump goes after this click.
            QTimer::singleShot(0, &model, [&model] { model.jump(OnboardingStep::model); });
        });
        line->addWidget(m_modelButton, 0, Qt::AlignVCenter);
    } else {
        // Only %1 is replaced, and the percent sign after it is plain text: a percent of 42 reads
        // "(42%)".
        m_modelWarningText = new GlassLabel(
            text("Model wciąż się pobiera (%1%). Dyktowanie zadziała, gdy pobieranie się "
                 "skończy.")
                .arg(banner->percent),
            regular(12), GlassColor::textSecondary);
        m_modelWarningText->setWrapping();
        m_modelWarning = labelled(QStringLiteral("arrow.down.circle"), m_modelWarningText,
                                  GlassColor::textSecondary, this);
    }
    m_modelSlot->addWidget(m_modelWarning);
}

// Unlike the model warning, this row is built once in the constructor and only shown or hidden
// here.
void TryItStep::showAccessibilityWarning()
{
    m_accessibilityWarning->setVisible(!m_model.services().accessibility.isTrusted());
}

bool TryItStep::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeOutline();
    // The event is only observed, and the base class's answer is returned so that the card still
    // handles it.
    return QWidget::eventFilter(watched, event);
}

// The card and the outline share a parent, so the card's geometry can be used directly. A card of
// 400 by 160 at (0, 100) gives an outline of 420 by 180 at (-10, 90). Raising it matters because
// child widgets created later, such as a new status line, would otherwise lie above it.
void TryItStep::placeOutline()
{
    m_outline->setGeometry(
        m_card->geometry().adjusted(-outlineGlow, -outlineGlow, outlineGlow, outlineGlow));
    m_outline->raise();
    m_outline->setVisible(m_succeeded);
}

void TryItStep::SuccessOutline::paintEvent(QPaintEvent *)
{
    // Over the field's card, ignoring the pointer.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Takes the margin off again to find the card inside this widget: 420 by 180 becomes 400 by
    // 160 at (10, 10).
    const QRectF card =
        QRectF(rect()).adjusted(outlineGlow, outlineGlow, -outlineGlow, -outlineGlow);
    const GlassShape shape = GlassShape::roundedRectangle(18);
    GlassSurface::paintShadow(painter, card, shape, {withOpacity(GlassColor::success, 0.45), 8, 0});
    painter.setPen(QPen(withOpacity(GlassColor::success, 0.75), 1.5));
    painter.setBrush(Qt::NoBrush);
    // The inset is half the pen's width of 1.5, so the outer edge of the stroke meets the card's
    // edge instead of crossing it.
    painter.drawPath(shape.insetPath(card, 0.75));
}
