/*
 * Reads a meeting and its segments from the database, turning each database future into a
 * coroutine the detail can await.
 */
#include "UI/Meetings/MeetingDetailLoader.h"

#include "Data/Database.h"
#include "Support/FutureResult.h"

namespace {

class DatabaseLoader final : public MeetingDetailLoader
{
public:
    explicit DatabaseLoader(std::shared_ptr<Database> database)
        : m_database(std::move(database))
    {}

    QCoro::Task<std::optional<MeetingRecord>> meeting(QUuid id) override
    {
        auto reading = FutureResult::await(m_database->meeting(id));
        co_return co_await std::move(reading);
    }

    QCoro::Task<QList<MeetingSegmentRecord>> segments(QUuid meetingID) override
    {
        auto reading = FutureResult::await(m_database->segments(meetingID));
        co_return co_await std::move(reading);
    }

private:
    // Shared, so the database lives at least as long as the loader, and thus through a read whose
    // caller holds on to the loader.
    std::shared_ptr<Database> m_database;
};

} // namespace

std::shared_ptr<MeetingDetailLoader> MeetingDetailLoader::over(std::shared_ptr<Database> database)
{
    return std::make_shared<DatabaseLoader>(std::move(database));
}
