#pragma once

#include "Meetings/Detection/BrowserCallWindows.h"

#include <QDeadlineTimer>
#include <QMultiHash>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class AtspiWorker;
typedef struct _AtspiAccessible AtspiAccessible;

// The top-level windows of other applications on the accessibility bus, as
// the browser check walks them. Made, read and dropped inside one job on the
// accessibility worker. Once the deadline passes every read answers
// nothing, so a check over a large or hung tree still ends soon after it.
class AtspiWindows final : public AccessibleDesktop
{
public:
    explicit AtspiWindows(QDeadlineTimer deadline);
    ~AtspiWindows() override;
    AtspiWindows(const AtspiWindows &) = delete;
    AtspiWindows &operator=(const AtspiWindows &) = delete;

    // Nothing when no application of that process is on the bus.
    std::optional<QList<std::shared_ptr<AccessibleElement>>> windows(qint64 pid) override;

    // The browser check of `processes` on the worker; none when the bus
    // cannot be reached or the check did not end within `deadline`.
    static QCoro::Task<std::optional<BrowserCallWindows::Check>>
    check(AtspiWorker &worker, QList<qint64> processes, std::chrono::milliseconds deadline);

private:
    void readApplications();

    const std::shared_ptr<const QDeadlineTimer> m_deadline;
    bool m_applicationsRead = false;
    // The applications on the bus by process; owned references.
    QMultiHash<qint64, AtspiAccessible *> m_applications;
};
