#pragma once

#include "Enhancement/AIMode.h"

#include <QAbstractButton>
#include <QList>

#include <functional>

class QMenu;
class SpringValue;
class ToolSpinner;

// The capsule pull-down that offers the AI modes for running over a text
// again. It only reports the choice; the caller runs the mode and says,
// through setProcessing, that a run is under way.
class HistoryReprocessMenu : public QAbstractButton
{
    Q_OBJECT

public:
    // `title` and `helpText` come translated from the caller.
    HistoryReprocessMenu(QString title, QString helpText,
                         std::function<void(const AIMode &)> onPick, QWidget *parent = nullptr);

    void setModes(QList<AIMode> modes);
    const QList<AIMode> &modes() const { return m_modes; }
    void setProcessing(bool processing);
    bool isProcessing() const { return m_processing; }

    // The menu as it would open now: one item per mode, in order.
    QMenu *menu() const { return m_menu; }
    // Opacity of the face: full when it can be used, dimmed otherwise.
    double faceOpacity() const;
    double fillOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isActive() const;
    void refresh();
    void rebuildMenu();
    void popUp();
    void placeSpinner();

    QString m_title;
    std::function<void(const AIMode &)> m_onPick;
    QList<AIMode> m_modes;
    bool m_processing = false;
    QMenu *m_menu;
    ToolSpinner *m_spinner;
    SpringValue *m_hover;
};
