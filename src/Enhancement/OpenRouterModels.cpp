/*
 * Keeps the list of models in memory, filled either from the settings cache or from the network,
 * and answers the picker's queries from it. refresh() drives everything: it serves a fresh cache,
 * or sends one request and passes the result to the setters or to fail(). The setters store the
 * new value before they emit a signal, and emit only on a real change, so a listener reads the
 * current state. Queries work on the in-memory list alone and are empty until a refresh has filled
 * it.
 */
#include "Enhancement/OpenRouterModels.h"

#include "App/Base/AppLanguage.h"
#include "App/Settings/AppSettings.h"
#include "Enhancement/EnhancementLog.h"
#include "Networking/HTTP.h"

#include <QCollator>
#include <QCoreApplication>

namespace {

// 24 × 60 × 60 seconds.
constexpr qint64 cacheLifetimeSeconds = 86'400;

// Prices are held per single token and shown per million: 0.0000004 becomes 0.40, with the decimal
// sign of the interface language. Without the group separator 1234.5 reads 1234.50.
QString formattedPrice(std::optional<double> price)
{
    if (!price || !std::isfinite(*price)) {
        return QStringLiteral("-");
    }
    QLocale locale = AppLocale::current();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(*price * 1'000'000, 'f', 2);
}

} // namespace

const QStringList &OpenRouterModels::quickPickIDs()
{
    static const QStringList ids{
        QStringLiteral("openai/gpt-4.1-mini"),
        QStringLiteral("openai/gpt-oss-120b"),
        QStringLiteral("google/gemini-2.5-flash-lite"),
        QStringLiteral("anthropic/claude-haiku-4.5"),
        QStringLiteral("mistralai/mistral-small-3.2-24b-instruct"),
    };
    return ids;
}

// An empty `now` is replaced by the system clock in UTC, so m_now can be called without a check.
OpenRouterModels::OpenRouterModels(AppSettings &settings, OpenRouterClient client,
                                   HttpSession *session, Now now, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_client(std::move(client))
    , m_session(session)
    , m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTimeUtc(); }))
{}

std::optional<OpenRouterModels::CachedList> OpenRouterModels::cachedModels() const
{
    const auto data = m_settings.openRouterModelsCache();
    if (!data) {
        return std::nullopt;
    }
    const auto models = OpenRouterModelCoding::decodeList(*data);
    // An empty list is treated as no cache, so the next refresh fetches instead of serving nothing
    // for a day.
    if (!models || models->isEmpty()) {
        return std::nullopt;
    }
    const auto cachedAt = m_settings.openRouterModelsCachedAt();
    // Without a timestamp the age is unknown; the list can still serve as a fallback but does not
    // stop a fetch.
    if (!cachedAt) {
        return CachedList{*models, false};
    }
    const qint64 age = cachedAt->secsTo(m_now());
    // An age of 86399 seconds is fresh, 86400 is not. A negative age means the clock was set back
    // after the list was saved; without the lower bound such a list would count as fresh until the
    // clock caught up.
    return CachedList{*models, age >= 0 && age < cacheLifetimeSeconds};
}

QCoro::Task<> OpenRouterModels::refresh(bool force)
{
    // Read even when forced, because fail() may need the list if the request does not succeed.
    const std::optional<CachedList> cached = cachedModels();
    if (!force && cached && cached->fresh) {
        setModels(cached->models);
        setErrorMessage(std::nullopt);
        co_return;
    }
    // The loading flag is set before the coroutine suspends, so a second call during the request
    // ends here. With the session gone the call also ends quietly, with no error message.
    if (m_isLoading || !m_session) {
        co_return;
    }
    setLoading(true);
    const OpenRouterRequest request = m_client.modelsRequest();
    // The object may go away while the request runs.
    const QPointer<OpenRouterModels> self(this);
    // Past this point no member may be touched before `self` is checked. `cached` and `request`
    // live in the coroutine frame and stay valid even if the object is gone.
    const HttpResponse response = co_await m_session->send(request.request, request.method);
    if (!self) {
        co_return;
    }
    // Qt also reports HTTP error statuses as network errors, numbered from ContentAccessDenied
    // (201) upwards. Only the codes below that are connection or proxy failures; a 401 or 429 has
    // to fall through to the status check to get its own message.
    const bool transportFailure = response.error != QNetworkReply::NoError &&
                                  response.error < QNetworkReply::ContentAccessDenied;
    if (transportFailure || !response.isHttp()) {
        fail(OpenRouterError::network(response.transportText()), cached);
    } else if (response.status < 200 || response.status > 299) {
        qCCritical(Log::enhancement(), "Models fetch failed: %d %s", response.status,
                   qUtf8Printable(HTTP::shortBody(response.body)));
        fail(OpenRouterError::forStatus(response.status), cached);
    } else {
        try {
            // Parsing comes first because it may throw: the list in memory and the saved cache are
            // then still untouched when fail() runs.
            const QList<OpenRouterModel> models = OpenRouterClient::parseModels(response.body);
            setModels(models);
            setErrorMessage(std::nullopt);
            m_settings.setOpenRouterModelsCache(OpenRouterModelCoding::encodeList(models));
            m_settings.setOpenRouterModelsCachedAt(m_now());
            qCInfo(Log::enhancement(), "Loaded %lld OpenRouter models",
                   static_cast<long long>(models.size()));
        } catch (const OpenRouterError &error) {
            fail(error, cached);
        }
    }
    setLoading(false);
}

// The error is shown even when a list is available. The cached list steps in only if memory is
// empty, so a failed refresh does not replace models already on display.
void OpenRouterModels::fail(const OpenRouterError &error, const std::optional<CachedList> &stale)
{
    setErrorMessage(error.errorDescription());
    if (m_models.isEmpty() && stale) {
        setModels(stale->models);
    }
    qCCritical(Log::enhancement(), "Models refresh failed: %s",
               qUtf8Printable(error.errorDescription()));
}

// Follows the order of quickPickIDs(), not that of the provider, and skips an id the current list
// lacks.
QList<OpenRouterModel> OpenRouterModels::quickPicks() const
{
    QList<OpenRouterModel> picks;
    for (const QString &id : quickPickIDs()) {
        const auto found = std::find_if(m_models.begin(), m_models.end(),
                                        [&](const OpenRouterModel &m) { return m.id == id; });
        if (found != m_models.end()) {
            picks.append(*found);
        }
    }
    return picks;
}

// The result is kept until setModels() drops it, so the returned reference must not be held across
// a change of the list.
const QList<OpenRouterModel> &OpenRouterModels::ordered() const
{
    if (m_ordered)
        return *m_ordered;
    const QList<OpenRouterModel> quick = quickPicks();
    QList<OpenRouterModel> rest;
    for (const OpenRouterModel &model : m_models) {
        // Leaves out what is already in the quick picks, so a recommended model is not listed
        // twice.
        const bool picked = std::any_of(quick.begin(), quick.end(),
                                        [&](const OpenRouterModel &q) { return q.id == model.id; });
        if (!picked) {
            rest.append(model);
        }
    }
    QCollator collator(AppLocale::current());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Case is ignored, so "Alpha" comes before "beta" and "Gamma". Models whose names compare
    // equal keep the provider's order.
    std::stable_sort(rest.begin(), rest.end(), [&](const auto &a, const auto &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    m_ordered = quick + rest;
    return *m_ordered;
}

QList<OpenRouterModel> OpenRouterModels::search(const QString &query) const
{
    const QList<OpenRouterModel> &all = ordered();
    const QString needle = query.trimmed();
    // A blank query lists everything; otherwise matches keep the order of ordered(), recommended
    // models first.
    if (needle.isEmpty()) {
        return all;
    }
    QList<OpenRouterModel> matches;
    for (const OpenRouterModel &model : all) {
        if (model.id.contains(needle, Qt::CaseInsensitive) ||
            model.name.contains(needle, Qt::CaseInsensitive)) {
            matches.append(model);
        }
    }
    return matches;
}

bool OpenRouterModels::isKnown(const QString &id) const
{
    return std::any_of(m_models.begin(), m_models.end(),
                       [&](const OpenRouterModel &m) { return m.id == id; });
}

QString OpenRouterModels::displayPrice(std::optional<double> prompt,
                                       std::optional<double> completion)
{
    // With one price missing the pair is still shown, e.g. "0.40 / - za 1M".
    if (!prompt && !completion) {
        return QStringLiteral("-");
    }
    return QCoreApplication::translate("OpenRouterModels", "%1 / %2 za 1M")
        .arg(formattedPrice(prompt), formattedPrice(completion));
}

void OpenRouterModels::setModels(const QList<OpenRouterModel> &models)
{
    const bool changed = models != m_models;
    m_models = models;
    if (changed) {
        // Must precede the signal: a listener that calls search() would otherwise get the old
        // list.
        m_ordered.reset();
        Q_EMIT modelsChanged();
    }
}

void OpenRouterModels::setLoading(bool loading)
{
    if (loading != m_isLoading) {
        m_isLoading = loading;
        Q_EMIT isLoadingChanged();
    }
}

void OpenRouterModels::setErrorMessage(const std::optional<QString> &message)
{
    const bool changed = message != m_errorMessage;
    m_errorMessage = message;
    if (changed) {
        Q_EMIT errorMessageChanged();
    }
}
