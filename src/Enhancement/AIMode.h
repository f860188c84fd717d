#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <chrono>
#include <optional>

// How the enhancer treats the input and judges the answer.
enum class AIModeKind { cleanup, rewrite };

namespace AIModeKinds {
inline constexpr AIModeKind all[] = {AIModeKind::cleanup, AIModeKind::rewrite};
QString rawValue(AIModeKind kind);
// Exactly "cleanup" or "rewrite"; nothing for any other text.
std::optional<AIModeKind> fromRawValue(const QString &raw);
} // namespace AIModeKinds

// A named instruction for the language model.
struct AIMode
{
    QUuid id;
    QString name;
    QString symbol;
    QString prompt;
    AIModeKind kind = AIModeKind::cleanup;
    // As stored; clamped only when used (see deadline()).
    double deadlineSeconds = 3.0;
    std::optional<QString> builtInKey;

    // The time limit actually used: 1 to 20 s, 3 s when not finite.
    std::chrono::milliseconds deadline() const;

    bool operator==(const AIMode &) const = default;
};

size_t qHash(const AIMode &mode, size_t seed = 0);

// The JSON form stored under "ai.modes".
namespace AIModeCoding {
QJsonObject encode(const AIMode &mode);
// Nothing when a member has the wrong JSON type.
std::optional<AIMode> decode(const QJsonObject &object);
QByteArray encodeList(const QList<AIMode> &modes);
// Nothing when the bytes are not a JSON array of readable mode objects.
std::optional<QList<AIMode>> decodeList(const QByteArray &data);
// Canonical upper-case UUID text with hyphens.
QString idText(const QUuid &id);
} // namespace AIModeCoding
