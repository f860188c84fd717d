/*
 * Pins the exact JSON of an AI task and the way back from a raw value to its kind. Both tests
 * compare the compact text from json(), so an extra key or a renamed value fails them.
 */
#include "Account/VelmoraAITask.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QByteArray json(const VelmoraAITask &task)
{
    return QJsonDocument(task.toJson()).toJson(QJsonDocument::Compact);
}

TEST(VelmoraAITask, kindsEncodeTheirRawValues)
{
    struct Case
    {
        VelmoraAITask::Kind kind;
        const char *raw;
    };
    for (const Case &c :
         {Case{VelmoraAITask::Kind::meetingNotes, "meeting_notes"},
          Case{VelmoraAITask::Kind::meetingAsk, "meeting_ask"},
          Case{VelmoraAITask::Kind::libraryAsk, "library_ask"},
          Case{VelmoraAITask::Kind::transcriptCorrection, "transcript_correction"}}) {
        // Without a template the object has the single key "kind", with no null beside it.
        EXPECT_EQ(json({c.kind, std::nullopt}), QByteArray(R"({"kind":")") + c.raw + R"("})");
        EXPECT_EQ(VelmoraAITask::kindFromRawValue(QString::fromLatin1(c.raw)), c.kind);
    }
    // Near misses: matching is exact in case and separator, and the empty string is no kind
    // either.
    for (const char *unknown : {"", "Meeting_ask", "meeting-ask", "notes"}) {
        EXPECT_EQ(VelmoraAITask::kindFromRawValue(QString::fromLatin1(unknown)), std::nullopt);
    }
}

TEST(VelmoraAITask, templateOnlyWhenPresent)
{
    EXPECT_EQ(json({VelmoraAITask::Kind::meetingNotes, QStringLiteral("standup")}),
              R"({"kind":"meeting_notes","template":"standup"})");
    // A null QString still counts as a template and encodes as ""; only nullopt leaves the key
    // out.
    EXPECT_EQ(json({VelmoraAITask::Kind::meetingNotes, QString()}),
              R"({"kind":"meeting_notes","template":""})");
    EXPECT_NE((VelmoraAITask{VelmoraAITask::Kind::meetingNotes, QString()}),
              (VelmoraAITask{VelmoraAITask::Kind::meetingNotes, std::nullopt}));
}

} // namespace
