#pragma once

#include "Hotkeys/GlobalChords.h"
#include "Learning/SelectionReader.h"
#include "Output/OutputSettings.h"
#include "UI/Panels/PanelGeometry.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class CorrectionModel;
class CorrectionPanel;
class SelfLearning;
class TextDelivering;
class ToastPresenting;

// The fix-selection command (Ctrl+Alt+Super+P): reads the text selected in
// the application in front, lets the user type the right form in the
// correction panel, pastes it over the selection and teaches the learning
// engine the pair. One command at a time, never during a dictation take.
// Main thread only; the collaborators outlive it.
class ManualCorrection : public QObject
{
    Q_OBJECT
public:
    using Milliseconds = std::chrono::milliseconds;

    struct Services
    {
        SelfLearning *learning = nullptr;
        TextDelivering *output = nullptr;
        ToastPresenting *toasts = nullptr;
        SelectionReader *reader = nullptr;
        std::function<OutputSettings()> outputSettings;
        // Whether keys may be posted into the session.
        std::function<bool()> isTrusted;
        // The application in front now, with its active window.
        std::function<std::optional<FixTarget>()> frontApp;
        qint64 ownPid = 0;
        // Asks the window manager to make the window active again.
        std::function<void(quint64)> activate;
        // Waits, at most the given time, until the window is active and has
        // the keyboard; true when it is. None: a fixed pause instead.
        std::function<QCoro::Task<bool>(quint64, Milliseconds)> waitUntilActive;
        std::function<QCoro::Task<>(Milliseconds)> sleep;
        PanelDesktop desktop = PanelDesktop::live();
        // The chord of the command, as its texts name it.
        QString shortcutText = GlobalChords::standard().correction.display;
    };

    static constexpr qsizetype maximumCharacters = 600;
    static constexpr Milliseconds activationPause{120};
    // A generous bound: a busy desktop takes its time to hand the keyboard back.
    static constexpr Milliseconds activationWait{3000};

    explicit ManualCorrection(Services services, QObject *parent = nullptr);
    ~ManualCorrection() override;

    void setIsDictating(std::function<bool()> isDictating)
    {
        m_isDictating = std::move(isDictating);
    }
    bool isDictating() const { return m_isDictating && m_isDictating(); }

    // The shortcut's action.
    void start();
    // A selection handed over as it is (no desktop service menu sends one
    // yet): the panel opens for the application in front.
    void start(const QString &selection);

    bool isBusy() const { return m_busy; }
    bool hasPanel() const { return !m_panel.isNull(); }
    // The open panel when this command opened it.
    CorrectionPanel *panel() const;
    void setPanel(QWidget *panel) { m_panel = panel; }
    // Forgets the open correction panel and closes it; nothing is learned.
    void closePanel();

    // The delivery settings that reproduce the selection's trailing white
    // space: one space as the trailing space, a run with a line break as
    // the suffix, anything else dropped.
    static OutputSettings pasteSettings(const QString &original, OutputSettings settings);

private:
    std::optional<FixTarget> targetApp() const;
    using Selection = SelectionReader::Selection;

    QCoro::Task<> readSelection(FixTarget target);
    bool isIdle() const { return !hasPanel() && !m_busy && !isDictating(); }
    void askForSelection();
    void present(const std::optional<Selection> &selection, const FixTarget &target);
    void submit(CorrectionModel &model, const Selection &selection, const FixTarget &target);
    QCoro::Task<> apply(Selection selection, QString typed, FixTarget target);
    void reportLearning(const QString &original, const QString &fix,
                        const std::optional<QString> &bundleID);

    Services m_services;
    std::function<bool()> m_isDictating;
    QPointer<QWidget> m_panel;
    bool m_busy = false;
};
