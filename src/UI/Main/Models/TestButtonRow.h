#pragma once

#include "UI/Main/InlineStatus.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class Enhancer;
class GlassButton;
class OptionalStatusLine;
class ToolSpinner;

// Tries the chosen AI model with one short request and shows whether it
// answered and in how many milliseconds.
class TestButtonRow : public QWidget
{
    Q_OBJECT

public:
    // `model` is read when the test starts.
    TestButtonRow(Enhancer &enhancer, std::function<QString()> model, QWidget *parent = nullptr);

    static QString successText(qint64 milliseconds);

    bool isTesting() const { return m_testing; }
    const std::optional<InlineStatus> &result() const { return m_result; }
    GlassButton *button() const { return m_button; }
    ToolSpinner *spinner() const { return m_spinner; }
    OptionalStatusLine *resultLine() const { return m_line; }

    void run();

Q_SIGNALS:
    void finished();

private:
    static QCoro::Task<> test(QPointer<TestButtonRow> self, Enhancer &enhancer, QString model);
    void setTesting(bool testing);

    Enhancer &m_enhancer;
    std::function<QString()> m_model;
    bool m_testing = false;
    std::optional<InlineStatus> m_result;
    GlassButton *m_button;
    ToolSpinner *m_spinner;
    OptionalStatusLine *m_line;
};
