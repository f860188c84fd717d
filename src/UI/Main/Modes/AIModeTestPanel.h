#pragma once

#include "Enhancement/AIMode.h"
#include "Enhancement/ModeTester.h"
#include "UI/Glass/GlassPanel.h"

#include <QCoroTask>

#include <stop_token>
#include <variant>

class GlassButton;
class GlassCard;
class GlassMultilineField;
class QHBoxLayout;

// Tries a mode, as edited and not yet saved, on a sample dictation through
// the same rewriting engine dictation uses, and shows the answer, its time,
// the model and whether dictation would have given up on it. The panel's
// end abandons a running test (its request aborted, its answer dropped);
// a run that ends after a newer run started is dropped too.
class AIModeTestPanel : public GlassPanel
{
    Q_OBJECT

public:
    struct Idle
    {
        bool operator==(const Idle &) const = default;
    };
    struct Running
    {
        bool operator==(const Running &) const = default;
    };
    struct Finished
    {
        ModeTestResult result;
        bool operator==(const Finished &) const = default;
    };
    struct Failed
    {
        QString message;
        bool operator==(const Failed &) const = default;
    };
    using Phase = std::variant<Idle, Running, Finished, Failed>;

    AIModeTestPanel(AIMode mode, ModeTester tester, QWidget *parent = nullptr);
    ~AIModeTestPanel() override;

    static QString builtInSample();
    // The words shown for an error a test ended with.
    static QString message(const std::exception_ptr &error);

    // The mode the next run tests (the editor's draft).
    void setMode(const AIMode &mode) { m_mode = mode; }
    const Phase &phase() const { return m_phase; }
    QString sample() const;
    void setSample(const QString &sample);
    bool sampleIsEmpty() const;
    // Starts a run (what "Testuj" does).
    void run();

    GlassButton *testButton() const { return m_test; }
    // Null while the sample is the built-in one.
    GlassButton *restoreSampleButton() const { return m_restoreSample; }
    GlassMultilineField *sampleField() const { return m_sampleField; }
    // The card of the last result or failure, null without one.
    GlassCard *resultCard() const { return m_result; }

Q_SIGNALS:
    void phaseChanged();

private:
    QCoro::Task<> test(quint64 generation, ModeTester tester, AIMode mode, QString sample,
                       std::stop_token cancel);
    void setPhase(Phase phase);
    void refreshControls();
    void refreshResult();

    AIMode m_mode;
    ModeTester m_tester;
    Phase m_phase;
    // Bumped by every run and by the panel's end: an older run's answer
    // is not shown.
    quint64 m_generation = 0;
    // Stops the running test's request.
    std::stop_source m_stop;
    QHBoxLayout *m_headerTrailing;
    GlassButton *m_restoreSample = nullptr;
    GlassMultilineField *m_sampleField;
    GlassButton *m_test;
    QWidget *m_waiting;
    GlassCard *m_result = nullptr;
};
