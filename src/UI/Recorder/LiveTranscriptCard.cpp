/*
 * Decides what the live transcript card says and paints it as wrapped text resting on the bottom
 * edge of a fixed-height area. The card turns text, phase and the preview setting into one
 * `Content` value and hands it to the area, which keeps it as the only copy; `shown` reads it back
 * from there. A changed value schedules a repaint, and painting works from the stored value alone.
 */
#include "UI/Recorder/LiveTranscriptCard.h"

#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Recorder/RecorderShadows.h"

#include <QPainter>
#include <QTextLayout>

// The text window: bottom-aligned, clipped, its top 14 % fading in.
class LiveTranscriptArea : public QWidget
{
public:
    explicit LiveTranscriptArea(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(LiveTranscriptCard::areaHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setContent(LiveTranscriptCard::Content content)
    {
        // Equal content returns early, so repeated updates with the same text neither repaint nor
        // set the accessible name again.
        if (content == m_content)
            return;
        m_content = std::move(content);
        setAccessibleName(m_content.text);
        update();
    }
    const LiveTranscriptCard::Content &content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_content.text.isEmpty())
            return;
        // Painted into a transparent layer first, because the fade below scales the alpha of
        // everything already drawn; applied to the widget directly it would also cut into the card
        // behind the text. The layer is sized in device pixels, so text stays sharp on scaled
        // screens.
        QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(devicePixelRatioF());
        layer.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the finished layer is drawn onto the
            // widget.
            QPainter painter(&layer);
            painter.setRenderHint(QPainter::Antialiasing);
            const QList<RecorderShadows::Shadow> shadow{{blackAt(0.25), 4, 1}};
            RecorderShadows::paint(painter, rect(), shadow, [this](QPainter &p) { paintText(p); });
            // The oldest visible line fades out at the top.
            QLinearGradient mask(0, 0, 0, height());
            mask.setColorAt(0, Qt::transparent);
            mask.setColorAt(0.14, Qt::black);
            mask.setColorAt(1, Qt::black);
            // `DestinationIn` keeps the layer's colours and multiplies their alpha by the mask's.
            // At a height of 64 the fade spans about the top 9 pixels (0.14 * 64), and the rest
            // stays as drawn.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(rect(), mask);
        }
        QPainter(this).drawImage(0, 0, layer);
    }

private:
    void paintText(QPainter &painter) const
    {
        const bool hint = m_content.isHint;
        const QFont font = GlassFont::ui(hint ? 13 : 14, QFont::Normal);
        QString text = m_content.text;
        QList<QTextLayout::FormatRange> formats;
        if (m_content.hasCursor) {
            QTextCharFormat cursor;
            cursor.setForeground(GlassColor::textSecondary);
            // The range starts at the length before the cursor is appended, so it must be added
            // first; its 2 characters are the space and the bar.
            formats.append({int(text.size()), 2, cursor});
            text += QStringLiteral(" |");
        }
        QTextLayout layout(text, font);
        layout.setFormats(formats);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const double spacing = hint ? 0 : 3;
        double y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width());
            line.setPosition(QPointF(0, y));
            y += line.height() + spacing;
        }
        layout.endLayout();
        // The gap added after the last line is taken off again. Three transcript lines of 17 give
        // y = 60 and a total of 57, so drawing starts at 7; a fourth makes it 77 and starts at
        // -13, pushing the oldest line out at the top.
        const double total = y - spacing;
        painter.setPen(hint ? GlassColor::textTertiary : GlassColor::textPrimary);
        // Bottom-aligned: a tall text keeps its last lines in view.
        layout.draw(&painter, QPointF(0, height() - total));
    }

    LiveTranscriptCard::Content m_content;
};

LiveTranscriptCard::LiveTranscriptCard(QWidget *parent)
    : GlassCard({Style::inset, 12, 18, 8}, parent)
    , m_area(new LiveTranscriptArea(this))
{
    setObjectName(QStringLiteral("live-transcript"));
    addRow(new GlassSectionHeader(tr("Transkrypcja na żywo"), QStringLiteral("doc.text"), nullptr,
                                  this));
    addRow(new GlassRowSeparator(0, this));
    addRow(m_area);
}

LiveTranscriptCard::Content LiveTranscriptCard::content(const QString &text, DictationPhase phase,
                                                        bool isPreviewEnabled)
{
    // Existing text wins in every phase, even with the preview turned off; the hints are reached
    // only when it is empty.
    if (!text.isEmpty())
        return {text, false, phase == DictationPhase::recording};
    if (!isPreviewEnabled)
        return {tr("Podgląd na żywo jest wyłączony w ustawieniach."), true, false};
    if (phase == DictationPhase::recording || phase == DictationPhase::paused)
        return {tr("Mów, a tekst pojawi się tutaj."), true, false};
    // Preview on, no text, and neither recording nor paused: the empty content makes the area
    // paint nothing.
    return {};
}

void LiveTranscriptCard::setContent(const QString &text, DictationPhase phase,
                                    bool isPreviewEnabled)
{
    m_area->setContent(content(text, phase, isPreviewEnabled));
}

const LiveTranscriptCard::Content &LiveTranscriptCard::shown() const
{
    return m_area->content();
}
