#include "UI/Recorder/RecorderPanelController.h"

#include "UI/Recorder/FloatingWindow.h"
#include "UI/Recorder/RecorderModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr int screenTopMargin = 24;

} // namespace

RecorderPanelController::RecorderPanelController(RecorderModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    build();
    connect(&m_model, &RecorderModel::phaseChanged, this, &RecorderPanelController::refresh);
    connect(&m_model, &RecorderModel::elapsedChanged, this, &RecorderPanelController::refresh);
    connect(&m_model, &RecorderModel::partialTextChanged, this, &RecorderPanelController::refresh);
    connect(&m_model, &RecorderModel::showLivePreviewChanged, this,
            &RecorderPanelController::refresh);
    refresh();
}

RecorderPanelController::~RecorderPanelController() = default;

bool RecorderPanelController::isVisible() const
{
    return m_panel->isVisible();
}

void RecorderPanelController::show()
{
    refresh();
    m_panel->adjustSize();
    place();
    m_panel->show();
    m_panel->raise();
}

void RecorderPanelController::hide()
{
    if (isVisible())
        m_panel->hide();
}

std::optional<QRect> RecorderPanelController::frame() const
{
    if (!isVisible())
        return std::nullopt;
    return m_panel->frameGeometry();
}

void RecorderPanelController::build()
{
    m_panel = FloatingWindow::make(QStringLiteral("recorderPanel"));
    auto *column = new QVBoxLayout(m_panel.get());
    column->setContentsMargins(14, 10, 14, 10);
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    m_status = new QLabel(m_panel.get());
    m_clock = new QLabel(m_panel.get());
    m_stop = new QPushButton(QObject::tr("Zatrzymaj"), m_panel.get());
    m_stop->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_status, 1);
    row->addWidget(m_clock);
    row->addWidget(m_stop);
    m_partial = new QLabel(m_panel.get());
    m_partial->setWordWrap(true);
    m_partial->setMaximumWidth(360);
    column->addWidget(m_partial);
    connect(m_stop, &QPushButton::clicked, &m_model, &RecorderModel::requestStop);
}

void RecorderPanelController::refresh()
{
    m_status->setText(m_model.statusText());
    m_clock->setText(RecorderModel::formatTimer(m_model.elapsed()));
    const bool recording =
        m_model.phase() == DictationPhase::recording || m_model.phase() == DictationPhase::paused;
    m_stop->setEnabled(recording);
    // Text already heard stays even when the preview was turned off.
    const QString partial = m_model.partialText();
    m_partial->setText(!partial.isEmpty() || m_model.showLivePreview()
                           ? partial
                           : tr("Podgląd na żywo jest wyłączony w ustawieniach."));
    m_partial->setVisible(!m_partial->text().isEmpty());
}

void RecorderPanelController::place()
{
    FloatingWindow::placeAtTopCentre(*m_panel, screenTopMargin);
}
