/*
 * Decides from the saved model list whether a request has to ask for reasoning, and at which
 * effort. No cache, an unreadable one or an unlisted model gives the disabled policy.
 */
#include "Enhancement/ReasoningPolicy.h"

#include "Enhancement/OpenRouterModel.h"

ReasoningPolicy ReasoningPolicy::lookup(const QString &modelID,
                                        const std::optional<QByteArray> &cache)
{
    if (!cache) {
        return disabled();
    }
    const auto models = OpenRouterModelCoding::decodeList(*cache);
    if (!models) {
        return disabled();
    }
    // The first record with the id decides. A model that merely supports reasoning stays disabled;
    // only a mandatory one gets an effort.
    for (const OpenRouterModel &model : *models) {
        if (model.id == modelID) {
            if (model.reasoningMandatory.value_or(false)) {
                return minimal(lowestEffort(model.reasoningEfforts.value_or(QStringList())));
            }
            return disabled();
        }
    }
    return disabled();
}

QString ReasoningPolicy::lowestEffort(const QStringList &efforts)
{
    // Listed from lowest to highest, as the first match wins: {"high", "medium"} gives "medium".
    // An empty list or one with only unknown names falls through to "low".
    static const char *const ordered[] = {"minimal", "low", "medium", "high", "xhigh", "max"};
    for (const char *effort : ordered) {
        if (efforts.contains(QLatin1String(effort))) {
            return QString::fromLatin1(effort);
        }
    }
    return QStringLiteral("low");
}
