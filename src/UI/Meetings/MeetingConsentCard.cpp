/*
 * Lays out the reminder to tell the participants about a recording and passes its three buttons on
 * to callbacks from the host. Copying is the host's work: it takes the text from sentence(), which
 * draws on the same two literals as the copy button's tooltip. A click on copy also starts the
 * CopyConfirmation, whose changed signal swaps the button's label and icon through showCopied().
 * Hiding the card resets that state.
 */
#include "UI/Meetings/MeetingConsentCard.h"

#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Meetings/CopyConfirmation.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Copied as it stands; the tooltip is its translation. The recording stays
// here unless the meeting goes to the cloud to be transcribed again.
const char *const localSentence = QT_TRANSLATE_NOOP(
    "MeetingConsentCard", "Dla wygody robię notatki z tej rozmowy w Velmora, nagranie zostaje na "
                          "moim komputerze.\nI'm taking notes of this call with Velmora; the "
                          "recording stays on my computer.");
// Says nothing about where the recording is kept, so it also holds when the audio goes to the
// cloud.
const char *const cloudSentence =
    QT_TRANSLATE_NOOP("MeetingConsentCard", "Dla wygody robię notatki z tej rozmowy w Velmora.\n"
                                            "I'm taking notes of this call with Velmora.");

// A text button without chrome, in one fixed font and colour.
class PlainTextButton : public QAbstractButton
{
public:
    PlainTextButton(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
        : QAbstractButton(parent)
        , m_font(font)
        , m_color(color)
    {
        // Kept in the base class, from where both sizeHint() and paintEvent() read it.
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // With a Fixed size policy this is the size the button gets. It measures with m_font, the font
    // paintEvent() draws with, and not with the widget's own font. A text 80 wide and 15 high
    // gives 82 by 19.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(m_font);
        return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        // A press dims the text relative to the colour's own alpha: 0.5 becomes 0.35, and an
        // opaque colour 0.7.
        painter.setPen(isDown() ? withOpacity(m_color, m_color.alphaF() * 0.7) : m_color);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QFont m_font;
    QColor m_color;
};

} // namespace

// Any of the callbacks may be empty; each click handler tests its own before calling. The card
// keeps no record of being dismissed, so after a click it stays until the host takes it away.
MeetingConsentCard::MeetingConsentCard(std::function<void()> onCopy,
                                       std::function<void()> onNeverShow,
                                       std::function<void()> onDismiss, QWidget *parent)
    : GlassSurfaceWidget(GlassSurfaceKind::raised, GlassShape::roundedRectangle(18),
                         GlassColor::accent, false, parent)
    , m_onCopy(std::move(onCopy))
    , m_onNeverShow(std::move(onNeverShow))
    , m_onDismiss(std::move(onDismiss))
    , m_copied(new CopyConfirmation(this))
{
    // Just the middle column stretches. The badge and the close button keep their size and stay at
    // the top when the title wraps to more lines.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(
        new GlassIconBadge(QStringLiteral("person.2.wave.2"), 30, GlassColor::accent, this), 0,
        Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    m_title = new GlassLabel(tr("Nagrywasz spotkanie. Poinformuj uczestników."),
                             GlassFont::face(QStringLiteral("Inter-Medium"), 14),
                             GlassColor::textPrimary, this);
    m_title->setWrapping();
    column->addWidget(m_title);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_copy = new GlassButton(tr("Skopiuj informację"), QStringLiteral("doc.on.doc"),
                             GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), this);
    // Fixed, so that the button keeps to the size its label asks for and the spare width goes to
    // the stretch at the end of the row.
    m_copy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Writes the tooltip of m_copy, so it has to come after the button is made. The local sentence
    // is the starting value until the host calls it again.
    setRecordingStaysLocal(true);
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_onCopy)
            m_onCopy();
        // Runs after the host's callback has returned, and also when there is no callback.
        m_copied->confirm();
    });
    buttons->addWidget(m_copy, 0, Qt::AlignVCenter);
    m_neverShow = new PlainTextButton(tr("Nie pokazuj więcej"),
                                      GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                                      GlassColor::textSecondary, this);
    connect(m_neverShow, &QAbstractButton::clicked, this, [this] {
        if (m_onNeverShow)
            m_onNeverShow();
    });
    buttons->addWidget(m_neverShow, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column, 1);

    m_close = new ToolIconButton(QStringLiteral("xmark"), tr("Zamknij"), 26, this);
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_onDismiss)
            m_onDismiss();
    });
    row->addWidget(m_close, 0, Qt::AlignTop);

    connect(m_copied, &CopyConfirmation::changed, this, &MeetingConsentCard::showCopied);
}

MeetingConsentCard::~MeetingConsentCard() = default;

// Skips tr() on purpose of the result: the text comes out in both languages whatever translation
// is loaded. The literals hold Polish letters, hence the decoding from UTF-8.
QString MeetingConsentCard::sentence(bool recordingStaysLocal)
{
    return QString::fromUtf8(recordingStaysLocal ? localSentence : cloudSentence);
}

void MeetingConsentCard::setRecordingStaysLocal(bool local)
{
    m_copy->setToolTip(tr(local ? localSentence : cloudSentence));
}

bool MeetingConsentCard::isShowingCopied() const
{
    return m_copied->isOn();
}

// Sets label and icon from the flag alone, so a repeated call with the same value changes nothing.
void MeetingConsentCard::showCopied(bool copied)
{
    m_copy->setText(copied ? tr("Skopiowano") : tr("Skopiuj informację"));
    m_copy->setSystemImage(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
}

void MeetingConsentCard::hideEvent(QHideEvent *event)
{
    GlassSurfaceWidget::hideEvent(event);
    // A card that comes back starts with the copy label.
    m_copied->reset();
}
