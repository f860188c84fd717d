/*
 * Fills a Database with made-up records whose texts, dates and figures follow from the loop index,
 * so two runs differ only in the current time the dates count back from. Dictations and notes are
 * queued together and awaited at the end, while meetings are written one step at a time because
 * their lines refer to them. When a fill function returns, its writes have finished and reading
 * can begin.
 */
#pragma once

// A user's library as the benches fill their stores: dictations over many
// days, meetings with a few lines each, notes. Texts are Polish, varied
// enough that searches match a share of them.

#include "Data/Database.h"

#include <QFuture>

#include <vector>

namespace BenchLibrary {

inline const char *const dictationWords[] = {
    "spotkanie", "zarząd", "faktura",  "księgowa", "oferta",    "klient",      "projekt", "raport",
    "wrzesień",  "żółw",   "dziękuję", "jutro",    "zadzwonić", "prezentacja", "budżet"};

inline const char *const meetingWords[] = {
    "budżet", "prezentacja", "klient", "faktura", "zarząd", "projekt", "wrzesień", "księgowa",
    "oferta", "raport",      "serwer", "kwartał", "umowa",  "termin",  "żółw"};

// Takes only arrays of exactly 15 entries, so a list that grows or shrinks stops compiling until
// the 15s here follow. The index wraps (i = 33 gives entry 3) and must not be negative.
inline QString word(const char *const (&words)[15], int i)
{
    return QString::fromUtf8(words[i % 15]);
}

// `count` dictations spread over the last `days` days, every third with an
// AI version.
inline void fillDictations(Database &database, int count, int days)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<QFuture<void>> pending;
    pending.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        DictationRecord record;
        // The product is taken in 64 bits, as i * days * 86400 soon outgrows an int. With 1,000
        // dictations over 10 days the step is 864 s: record 0 is a minute old, record 1 is 924 s
        // old.
        record.createdAt = now.addSecs(-qint64(i) * days * 86400 / count - 60);
        // The divisors make the four words change at different paces. For i = 33 the entries are
        // 3, 11, 4 and 3: "Notatka 33: księgowa i jutro na oferta, potem księgowa."
        record.text = QStringLiteral("Notatka %1: %2 i %3 na %4, potem %5.")
                          .arg(i)
                          .arg(word(dictationWords, i), word(dictationWords, i / 3),
                               word(dictationWords, i / 7), word(dictationWords, i / 11));
        if (i % 3 == 0) {
            record.enhancedText = record.text + QStringLiteral(" (po AI)");
            record.enhancementMode = QStringLiteral("Czyszczenie");
            record.enhancementMs = 400 + i % 300;
        }
        // Counts the plain text, number included; the two words added to the AI version are left
        // out.
        record.wordCount = 9;
        record.audioDuration = 3 + i % 20;
        record.modelName = QStringLiteral("whisper-large-v3-turbo");
        record.transcriptionMs = 200 + i % 100;
        record.language = QStringLiteral("pl");
        pending.push_back(database.save(record));
    }
    // Waits only after everything is queued, so the writes need not go one by one.
    for (QFuture<void> &future : pending)
        future.waitForFinished();
}

// `count` finished half-hour meetings an hour apart, three lines each.
inline void fillMeetings(Database &database, int count)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        MeetingRecord meeting;
        meeting.title = QStringLiteral("Spotkanie %1: %2").arg(i).arg(word(meetingWords, i));
        meeting.createdAt = now.addSecs(-qint64(i) * 3600);
        meeting.status = MeetingStatus::completed;
        meeting.duration = 1800;
        // The meeting has to be stored before the segments that carry its id are appended.
        database.createMeeting(meeting).waitForFinished();
        for (int s = 0; s < 3; ++s) {
            MeetingSegmentRecord segment;
            segment.meetingID = meeting.id;
            // Lines run 0-8, 10-18 and 20-28 s, with two seconds of silence between them.
            segment.start = s * 10.0;
            segment.end = segment.start + 8;
            // Adding s moves all three words one entry on per line, so the lines of a meeting
            // differ.
            segment.text = QStringLiteral("Omawiamy %1 i %2, a potem %3.")
                               .arg(word(meetingWords, i + s), word(meetingWords, i / 3 + s),
                                    word(meetingWords, i / 7 + s));
            database.appendSegment(segment).waitForFinished();
        }
    }
}

// `count` text notes a few hours apart.
inline void fillNotes(Database &database, int count)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<QFuture<void>> pending;
    pending.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        NoteRecord note;
        note.createdAt = now.addSecs(-qint64(i) * 5 * 3600);
        // Equal times make the note look never edited since it was created.
        note.updatedAt = note.createdAt;
        note.title = QStringLiteral("Notatka %1: %2").arg(i).arg(word(dictationWords, i));
        note.body = QStringLiteral("Pamiętać: %1, %2 i %3 do końca tygodnia.")
                        .arg(word(dictationWords, i / 2), word(dictationWords, i / 5),
                             word(dictationWords, i / 9));
        pending.push_back(database.createNote(note));
    }
    for (QFuture<void> &future : pending)
        future.waitForFinished();
}

} // namespace BenchLibrary
