/*
 * Mirrors the detector's state in one status line: each stateChanged runs sync, which maps the
 * state through line() and then shows the text or hides the widget. The status object is held by
 * reference, so it must outlive this widget.
 */
#include "UI/Main/Models/SpeechDetectorStatusLine.h"

#include "UI/Main/Tools/ToolStatusLine.h"

#include <QVBoxLayout>

SpeechDetectorStatusLine::SpeechDetectorStatusLine(SpeechDetectorStatus &status, QWidget *parent)
    : QWidget(parent)
    , m_status(status)
    , m_line(new ToolStatusLine(QString(), InlineStatus::Tone::neutral, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_line);
    connect(&m_status, &SpeechDetectorStatus::stateChanged, this, &SpeechDetectorStatusLine::sync);
    // The signal tells only of later changes, so the present state is read once here.
    sync();
}

std::optional<InlineStatus> SpeechDetectorStatusLine::line(const SpeechDetectorStatus::State &state)
{
    using Kind = SpeechDetectorStatus::State::Kind;
    switch (state.kind) {
    case Kind::missing:
        return std::nullopt;
    case Kind::loading:
        return InlineStatus{tr("Wykrywanie mowy do spotkań: pobieram..."),
                            InlineStatus::Tone::neutral};
    case Kind::ready:
        return InlineStatus{tr("Wykrywanie mowy do spotkań: gotowe"), InlineStatus::Tone::success};
    case Kind::failed:
        return InlineStatus{tr("Wykrywanie mowy do spotkań: nie pobrano (%1)").arg(state.message),
                            InlineStatus::Tone::error};
    }
    // Reached only by a kind that no case names, which then shows nothing, like missing.
    return std::nullopt;
}

void SpeechDetectorStatusLine::sync()
{
    const std::optional<InlineStatus> status = line(m_status.state());
    if (status)
        m_line->setStatus(status->text, status->tone);
    // Hides the whole widget; the last text stays in m_line unseen.
    setVisible(status.has_value());
}
