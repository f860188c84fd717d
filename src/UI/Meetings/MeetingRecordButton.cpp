/*
 * Wraps one glass button that comes in a start form and a stop form. setState() takes the new form
 * and action together; rebuild() swaps the inner button when the form differs, and the click looks
 * the action up at that moment.
 */
#include "UI/Meetings/MeetingRecordButton.h"

#include "UI/Glass/GlassButtonStyle.h"

#include <QHBoxLayout>

MeetingRecordButton::MeetingRecordButton(bool isRecording, std::function<void()> action,
                                         QWidget *parent)
    : QWidget(parent)
    , m_isRecording(isRecording)
    , m_action(std::move(action))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
}

void MeetingRecordButton::setState(bool isRecording, std::function<void()> action)
{
    // Compared before m_isRecording is overwritten. With the form unchanged the existing button
    // stays, and just its action and enabled state follow.
    const bool formChanged = isRecording != m_isRecording;
    m_isRecording = isRecording;
    m_action = std::move(action);
    if (formChanged)
        rebuild();
    m_button->setEnabled(bool(m_action));
}

void MeetingRecordButton::rebuild()
{
    // Null on the first call, which delete accepts; later the old button leaves the layout as it
    // is destroyed.
    delete m_button;
    using Kind = GlassButtonStyle::Kind;
    m_button = m_isRecording
                   ? new GlassButton(tr("Zakończ spotkanie"), QStringLiteral("stop.fill"),
                                     GlassButtonStyle::smallCapsule(Kind::destructive), this)
                   : new GlassButton(tr("Nagraj spotkanie"), QStringLiteral("record.circle"),
                                     GlassButtonStyle::smallCapsule(Kind::accent), this);
    m_button->setEnabled(bool(m_action));
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // Copied: the action may rebuild this button.
        if (auto action = m_action)
            action();
    });
    layout()->addWidget(m_button);
}
