#pragma once

#include "Meetings/MeetingAudioRetention.h"
#include "Meetings/MeetingPostProcessing.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class Database;

// Removes the audio folders of finished meetings older than the retention
// setting and marks them as having no audio; the meetings themselves stay.
// Runs as a sweep at launch and as the last step of every chain. Main thread.
class MeetingRetention final : public MeetingPostProcessing
{
public:
    MeetingRetention(std::shared_ptr<Database> database,
                     std::function<MeetingAudioRetention()> policy,
                     std::function<QString(QUuid)> folder, std::function<QDateTime()> now);

    QCoro::Task<void> sweep();
    QCoro::Task<void> process(QUuid meetingID) override;

private:
    QCoro::Task<void> remove(QList<QUuid> ids);

    std::shared_ptr<Database> m_database;
    std::function<MeetingAudioRetention()> m_policy;
    std::function<QString(QUuid)> m_folder;
    std::function<QDateTime()> m_now;
};
