#pragma once

#include "FakeChatService.h"
#include "support/StallingHttpPeer.h"

#include "Enhancement/Enhancer.h"
#include "Networking/HTTP.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <QCoroTask>

#include <atomic>
#include <exception>
#include <memory>

// An enhancer wired to the fake service, with a route the test picks and a
// clock the test can move forward from any thread.
class EnhancerFixture : public ::testing::Test
{
protected:
    // `stalling`: the own key's route to `stallingPeer`.
    enum class Route { own, relay, none, emptyKey, timedOut, unreachable, stalling };

    FakeChatService service;
    StallingHttpPeer stallingPeer;
    HttpSession session{HTTP::llmSession()};
    Route route = Route::own;
    QString model = QStringLiteral("test/model");
    std::optional<QByteArray> modelCache;
    std::atomic<int> routeCalls{0};
    std::atomic<long long> lastRouteTimeoutMs{-1};
    std::atomic<long long> clockOffsetNs{0};

    static QString ownKey() { return QStringLiteral("sk-own"); }
    static QString relayToken() { return QStringLiteral("relay-token"); }

    void advanceClock(std::chrono::milliseconds by) { clockOffsetNs += by.count() * 1'000'000; }

    std::unique_ptr<Enhancer>
    makeEnhancer(std::chrono::milliseconds deadline = std::chrono::seconds(3), int tokenCap = 2048);

    // The checks every chat request must pass, whatever the case.
    void expectWellFormedChat(const FakeChatService::Recorded &request,
                              const std::string &bearer) const;
    static QJsonObject json(const std::string &body);
};
