#include "UI/Recorder/ToastCenter.h"

#include "Audio/SoundCue.h"
#include "UI/Recorder/FloatingWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <cmath>

namespace {

constexpr int screenTopMargin = 72;
constexpr int gapBelowAnchor = 12;

} // namespace

ToastCenter::ToastCenter(SoundPlaying &sounds, Anchor anchor, QObject *parent)
    : QObject(parent)
    , m_sounds(sounds)
    , m_anchor(std::move(anchor))
{
    m_lifetime.setSingleShot(true);
    connect(&m_lifetime, &QTimer::timeout, this, &ToastCenter::dismiss);
}

ToastCenter::~ToastCenter() = default;

void ToastCenter::enqueue(Toast toast)
{
    m_queue.push_back(std::move(toast));
    if (!m_current)
        showNext();
}

void ToastCenter::showInfo(const QString &message)
{
    enqueue({message, Toast::Kind::info, {}, {}, std::nullopt});
}

void ToastCenter::showErrorMessage(const QString &message)
{
    m_sounds.play(SoundCue::Error);
    enqueue({message, Toast::Kind::error, {}, {}, std::nullopt});
}

void ToastCenter::showAction(const QString &message, const QString &buttonTitle,
                             std::optional<double> lifetime, std::function<void()> action)
{
    enqueue({message, Toast::Kind::action, buttonTitle, std::move(action), lifetime});
}

QWidget *ToastCenter::window() const
{
    return m_current ? m_window.get() : nullptr;
}

void ToastCenter::dismiss()
{
    if (!m_current)
        return;
    m_lifetime.stop();
    m_current.reset();
    if (m_window)
        m_window->hide();
    showNext();
}

void ToastCenter::triggerAction()
{
    if (!m_current || m_current->kind != Toast::Kind::action)
        return;
    // The action may enqueue toasts of its own; they wait behind the next.
    const std::function<void()> action = m_current->action;
    dismiss();
    if (action)
        action();
}

void ToastCenter::showNext()
{
    if (m_queue.empty()) {
        Q_EMIT currentChanged();
        return;
    }
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    if (!m_window)
        buildWindow();
    m_message->setText(m_current->message);
    m_message->setProperty("toastKind", m_current->kind == Toast::Kind::error ? "error" : "info");
    m_button->setVisible(m_current->kind == Toast::Kind::action);
    m_button->setText(m_current->buttonTitle);
    m_window->adjustSize();
    place();
    m_window->show();
    const double seconds = m_current->lifetime.value_or(defaultLifetime);
    m_lifetime.start(int(std::lround(std::max(seconds, 0.0) * 1000)));
    Q_EMIT currentChanged();
}

void ToastCenter::buildWindow()
{
    m_window = FloatingWindow::make(QStringLiteral("toast"));
    auto *layout = new QHBoxLayout(m_window.get());
    layout->setContentsMargins(14, 10, 14, 10);
    m_message = new QLabel(m_window.get());
    m_message->setWordWrap(true);
    m_message->setMaximumWidth(360);
    layout->addWidget(m_message);
    m_button = new QPushButton(m_window.get());
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &ToastCenter::triggerAction);
}

void ToastCenter::place()
{
    const QSize size = m_window->sizeHint();
    const std::optional<QRect> anchor = m_anchor ? m_anchor() : std::nullopt;
    if (anchor) {
        m_window->move(anchor->center().x() - size.width() / 2, anchor->bottom() + gapBelowAnchor);
        return;
    }
    FloatingWindow::placeAtTopCentre(*m_window, screenTopMargin);
}
