#pragma once

#include "Dictation/DictationEnvironment.h"

#include <QObject>
#include <QRect>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;
class RecorderModel;

// The floating recorder: a small frameless window above every other near
// the top centre of the screen, showing the take's status, clock and live
// text, with a button that stops the take. It never takes the keyboard
// focus, so the text still goes where the user was typing. Main thread only.
class RecorderPanelController : public QObject, public RecorderWidgetPresenting
{
    Q_OBJECT
public:
    explicit RecorderPanelController(RecorderModel &model, QObject *parent = nullptr);
    ~RecorderPanelController() override;

    bool isVisible() const override;
    void show() override;
    void hide() override;

    // The panel's frame on screen while it is visible.
    std::optional<QRect> frame() const;
    QWidget *panel() const { return m_panel.get(); }

private:
    void build();
    void refresh();
    void place();

    RecorderModel &m_model;
    std::unique_ptr<QWidget> m_panel;
    QLabel *m_status = nullptr;
    QLabel *m_clock = nullptr;
    QLabel *m_partial = nullptr;
    QPushButton *m_stop = nullptr;
};
