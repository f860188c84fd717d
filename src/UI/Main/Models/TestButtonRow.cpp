/*
 * Runs one model test at a time, with a spinner during it and the time or the error after it.
 * run() switches testing on and detaches the coroutine test(), which stores the outcome, switches
 * testing off and emits finished.
 */
#include "UI/Main/Models/TestButtonRow.h"

#include "Enhancement/Enhancer.h"
#include "Support/DetachedTask.h"
#include "Support/ErrorText.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolSpinner.h"

#include <QHBoxLayout>

TestButtonRow::TestButtonRow(Enhancer &enhancer, std::function<QString()> model, QWidget *parent)
    : QWidget(parent)
    , m_enhancer(enhancer)
    , m_model(std::move(model))
    , m_button(new GlassButton(tr("Testuj"), QStringLiteral("play.fill"),
                               GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral)))
    , m_spinner(new ToolSpinner(14))
    , m_line(new OptionalStatusLine(0))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(44, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_line, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_button, &QAbstractButton::clicked, this, &TestButtonRow::run);
    setTesting(false);
}

QString TestButtonRow::successText(qint64 milliseconds)
{
    return tr("OK, %1 ms").arg(milliseconds);
}

void TestButtonRow::run()
{
    // run() is public, so the disabled button alone would not keep out a second test.
    if (m_testing)
        return;
    setTesting(true);
    detachTask([this] { return test(this, m_enhancer, m_model()); });
}

// Static because the row may be deleted during the wait: it is reached through the QPointer, while
// the enhancer is a plain reference and must outlive the test.
QCoro::Task<> TestButtonRow::test(QPointer<TestButtonRow> self, Enhancer &enhancer, QString model)
{
    InlineStatus result;
    try {
        QCoro::Task<qint64> testing = enhancer.test(std::move(model));
        const qint64 ms = co_await std::move(testing);
        result = {successText(ms), InlineStatus::Tone::success};
    } catch (...) {
        result = {errorUserText(std::current_exception()), InlineStatus::Tone::error};
    }
    if (!self)
        co_return;
    // Stored first, since setTesting(false) shows m_result.
    self->m_result = result;
    self->setTesting(false);
    Q_EMIT self->finished();
}

void TestButtonRow::setTesting(bool testing)
{
    m_testing = testing;
    m_button->setEnabled(!testing);
    m_spinner->setVisible(testing);
    // An earlier result is hidden during a test but stays in m_result until the new one replaces
    // it.
    m_line->setStatus(testing ? std::nullopt : m_result);
}
