/*
 * Gives the meeting AI tests a database, a chat client and a fake relay, and hides the coroutines
 * behind blocking helpers. A test adds meetings and segments, runs the code under test with chat()
 * and routeProvider(), then reads the stored records and the requests the relay recorded. The
 * route member is shared state: it points at the relay by default, and a test may replace or clear
 * it.
 */
#pragma once

#include "../../Enhancement/FakeChatService.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/AI/MeetingChat.h"
#include "Networking/HTTP.h"
#include "support/Await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

// An in-memory store and the relay as a loopback fake, for the meeting AI
// actors. The session allows more connections than the real profile, so
// the fake sees exactly what the caller keeps in flight.
class MeetingAIFixture : public ::testing::Test
{
protected:
    MeetingAIFixture()
        : database(std::make_shared<Database>(Store::makeInMemoryContainer()))
        , session(std::make_shared<HttpSession>(HttpProfile{
              QStringLiteral("test"), std::chrono::seconds(150), std::chrono::seconds(180), 16}))
    {}

    MeetingChat::RouteProvider routeProvider()
    {
        // Reads the route at the time of the call, so a test can change it after handing out the
        // provider. It captures this, so the fixture has to outlive the provider.
        return [this]() -> QCoro::Task<std::optional<AIRoute>> {
            const std::optional<AIRoute> current = route;
            co_return current;
        };
    }
    MeetingChat chat() const { return MeetingChat(session); }

    MeetingRecord addMeeting(MeetingRecord meeting)
    {
        TestAwait::run(database->createMeeting(meeting));
        return meeting;
    }
    // Segments last two seconds, and the call returns only after the segment is stored.
    MeetingSegmentRecord addSegment(const MeetingRecord &meeting, MeetingTrack track, double start,
                                    const QString &text, bool echo = false)
    {
        MeetingSegmentRecord segment;
        segment.meetingID = meeting.id;
        segment.track = track;
        segment.start = start;
        segment.end = start + 2;
        segment.text = text;
        segment.isEcho = echo;
        TestAwait::run(database->appendSegment(segment));
        return segment;
    }
    // Dereferences without a check, so the meeting must exist; a test that expects none has to ask
    // the database itself.
    MeetingRecord stored(const QUuid &id) { return *TestAwait::run(database->meeting(id)); }
    QList<MeetingSegmentRecord> storedSegments(const QUuid &id)
    {
        return TestAwait::run(database->segments(id));
    }

    static QJsonObject body(const FakeChatService::Recorded &request)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    }
    static QString userMessage(const FakeChatService::Recorded &request)
    {
        return body(request)["messages"].toArray()[0].toObject()["content"].toString();
    }
    // Takes the raw request, as a relay handler receives it, and follows the same path to the
    // first message.
    static QString userMessage(const httplib::Request &request)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(request.body))
            .object()["messages"]
            .toArray()[0]
            .toObject()["content"]
            .toString();
    }

    // Must stay declared before route, whose initialiser calls relay.baseURL(); members are built
    // in declaration order.
    FakeChatService relay;
    std::shared_ptr<Database> database;
    std::shared_ptr<HttpSession> session;
    std::optional<AIRoute> route =
        AIRoute{relay.baseURL(), QStringLiteral("session-token"), std::nullopt};
};
