#pragma once

#include "Enhancement/OpenRouterClient.h"
#include "Enhancement/OpenRouterModel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AppSettings;
class HttpSession;

// The chat models the public provider offers, for the model picker: fetched
// without a key, cut down to text models, cached in the settings for 24
// hours, with recommended models first. Lives on the main thread.
class OpenRouterModels : public QObject
{
    Q_OBJECT

public:
    using Now = std::function<QDateTime()>;

    static const QStringList &quickPickIDs();

    // Nothing is read or fetched here. `session` must outlive this object.
    OpenRouterModels(AppSettings &settings, OpenRouterClient client, HttpSession *session,
                     Now now = {}, QObject *parent = nullptr);

    const QList<OpenRouterModel> &models() const { return m_models; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    // Serves a fresh cache unless forced; else fetches, at most one at a time.
    QCoro::Task<> refresh(bool force);

    QList<OpenRouterModel> quickPicks() const;
    QList<OpenRouterModel> search(const QString &query) const;
    bool isKnown(const QString &id) const;
    // Per-million-token prices, "-" where a price is missing.
    static QString displayPrice(std::optional<double> prompt, std::optional<double> completion);

Q_SIGNALS:
    void modelsChanged();
    void isLoadingChanged();
    void errorMessageChanged();

private:
    struct CachedList
    {
        QList<OpenRouterModel> models;
        bool fresh = false;
    };

    std::optional<CachedList> cachedModels() const;
    // The list in the order search() gives, sorted once per list (the
    // interface locale is fixed for the process).
    const QList<OpenRouterModel> &ordered() const;
    void fail(const OpenRouterError &error, const std::optional<CachedList> &stale);
    void setModels(const QList<OpenRouterModel> &models);
    void setLoading(bool loading);
    void setErrorMessage(const std::optional<QString> &message);

    AppSettings &m_settings;
    OpenRouterClient m_client;
    QPointer<HttpSession> m_session;
    Now m_now;
    QList<OpenRouterModel> m_models;
    mutable std::optional<QList<OpenRouterModel>> m_ordered;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
};
