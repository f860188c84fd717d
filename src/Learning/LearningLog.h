#pragma once

#include <QLoggingCategory>
#include <QString>

#include <optional>

namespace Log {
// "com.velmora.app.learning": learning from the user's corrections.
Q_DECLARE_LOGGING_CATEGORY(learning)

// How a log line names the application a field belongs to.
inline QString application(const std::optional<QString> &bundleID)
{
    return bundleID.value_or(QStringLiteral("?"));
}
} // namespace Log
