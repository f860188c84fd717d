/*
 * Checks how new text is joined to an existing body and how an audio take is moved to its place on
 * disk, using real files in a scratch folder. The failure cases tell from the error's kind which
 * step broke, then look at what is left on disk.
 */
#include "Notes/NoteTake.h"

#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

// Only the body is trimmed; the new text keeps its leading spaces. A body of nothing but white
// space counts as empty, so no blank line is put before the text.
TEST(NoteTakeTest, AppendingLeavesOneBlankLineAfterTheTrimmedBody)
{
    struct Case
    {
        QString body;
        QString text;
        QString result;
    } cases[] = {
        {QStringLiteral("  stary tekst \n\n"), QStringLiteral("nowy"),
         QStringLiteral("stary tekst\n\nnowy")},
        {QStringLiteral("abc"), QStringLiteral("nowy"), QStringLiteral("abc\n\nnowy")},
        {QStringLiteral("  \n"), QStringLiteral("nowy"), QStringLiteral("nowy")},
        {QString(), QStringLiteral("  nowy"), QStringLiteral("  nowy")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NoteTake::appending(c.text, c.body), c.result) << qPrintable(c.body);
}

TEST(NoteTakeTest, AdoptingAudioCreatesTheFolderAndReplacesAnOldFile)
{
    TestSupport::ScratchDir dir;
    const QString take = dir.file(QStringLiteral("take.wav"));
    const QString target = dir.file(QStringLiteral("Notes/deep/note.wav"));
    TestSupport::writeFile(take, "first");
    NoteTake::adoptAudio(take, target);
    EXPECT_FALSE(QFileInfo::exists(take));
    EXPECT_EQ(TestSupport::readFile(target), "first");

    // The first move left this path free and the target in place, so the second call has to
    // replace an existing file.
    TestSupport::writeFile(take, "second");
    NoteTake::adoptAudio(take, target);
    EXPECT_EQ(TestSupport::readFile(target), "second");
}

TEST(NoteTakeTest, AFailedStepThrowsWithTheFileSystemsMessage)
{
    TestSupport::ScratchDir dir;
    {
        // The source is gone: the folder is made and the old file removed first.
        const QString target = dir.file(QStringLiteral("Notes/note.wav"));
        TestSupport::writeFile(target, "old");
        try {
            NoteTake::adoptAudio(dir.file(QStringLiteral("missing.wav")), target);
            // Reached only if nothing was thrown. It records a failure but lets the check after
            // the try block run.
            ADD_FAILURE() << "no error";
        } catch (const NoteTakeError &error) {
            EXPECT_EQ(error.kind(), NoteTakeError::Kind::move);
            EXPECT_FALSE(error.detail().isEmpty());
            EXPECT_TRUE(error.message().contains(error.detail()));
        }
        // The old file is not brought back when the move fails.
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    {
        // A file stands where the folder should be; the take stays put.
        const QString take = dir.file(QStringLiteral("take.wav"));
        TestSupport::writeFile(take, "audio");
        TestSupport::writeFile(dir.file(QStringLiteral("blocked")), "x");
        try {
            NoteTake::adoptAudio(take, dir.file(QStringLiteral("blocked/note.wav")));
            ADD_FAILURE() << "no error";
        } catch (const NoteTakeError &error) {
            EXPECT_EQ(error.kind(), NoteTakeError::Kind::createFolder);
            EXPECT_FALSE(error.detail().isEmpty());
        }
        // The folder step comes before the move, so failing there leaves the take where it was.
        EXPECT_EQ(TestSupport::readFile(take), "audio");
    }
}
