// Feeds arbitrary text to the meetings page's search, as typed into its
// search box: the index's meeting hits with their lines and the notes' hits,
// over a real index of a few meetings and notes built once for the run.
// Every answer must name only what the store holds.
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Meetings/Search/MeetingSearchResults.h"
#include "Meetings/Search/SearchQuery.h"

#include "FuzzFiles.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Declaration order matters here: the folder must exist before the index and the database take
// paths in it, and the index before the database that shares it. Destruction runs the other way.
// The two sets keep the ids of what was stored, and the target below checks its hits against them.
struct Library
{
    FuzzFiles files;
    std::shared_ptr<MeetingSearchIndex> index =
        std::make_shared<MeetingSearchIndex>(files.path("Search.sqlite"), false);
    Database database{Store::openContainer(files.path("Velmora.store")), index};
    QSet<QUuid> meetings;
    QSet<QUuid> notes;

    Library()
    {
        const QStringList lines = {
            QStringLiteral("Budżet na przyszły kwartał zatwierdzony przez zarząd."),
            QStringLiteral("Wdrożenie w Łodzi przesunięte o dwa tygodnie, \"ryzyko\" średnie."),
            QStringLiteral("Klient pyta o termin: 15.03, godz. 10:30 — potwierdzić e-mailem."),
            QStringLiteral("Zażółć gęślą jaźń; NEAR AND OR NOT * ^ ( ) {kolumna}: title"),
        };
        for (int m = 0; m < 3; ++m) {
            MeetingRecord meeting;
            meeting.title = QStringLiteral("Spotkanie projektu %1").arg(m);
            meeting.status = MeetingStatus::completed;
            meeting.duration = 60;
            meeting.notes = QStringLiteral("Notatki: raport i wdrożenie %1").arg(m);
            database.createMeeting(meeting).waitForFinished();
            meetings.insert(meeting.id);
            for (int n = 0; n < lines.size(); ++n) {
                MeetingSegmentRecord segment;
                segment.meetingID = meeting.id;
                // Starts fall at 0, 5, 10 and 15 and ends at 4, 9, 14 and 19, so segments never
                // overlap and stay below the duration of 60.
                segment.start = n * 5;
                segment.end = n * 5 + 4;
                segment.text = lines.at((n + m) % lines.size());
                database.appendSegment(segment).waitForFinished();
            }
            NoteRecord note;
            note.title = QStringLiteral("Notatka %1").arg(m);
            note.body = lines.at(m);
            database.createNote(note).waitForFinished();
            notes.insert(note.id);
        }
        // The note check below counts on a ready index, so a failed preparation ends the run here
        // instead of being blamed on a query.
        QCoro::waitFor(index->prepare(database));
        if (!index->isReady())
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Must come before the static Library, whose constructor already waits on coroutines.
    ensureFuzzApplication();
    static Library library;

    // Invalid UTF-8 becomes replacement characters and the length is passed along, so any bytes,
    // zero bytes included, form a query.
    const QString query =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<MeetingSearchResults::Loaded> found =
        QCoro::waitFor(MeetingSearchResults::load(query, *library.index, library.database, 50));
    // No value is accepted here and only skips the check, unlike the note hits below.
    if (found) {
        for (const MeetingRecord &meeting : found->meetings) {
            if (!library.meetings.contains(meeting.id))
                std::abort();
        }
    }
    if (const std::optional<QStringList> terms = SearchQuery::terms(query)) {
        const auto hits = QCoro::waitFor(library.index->noteHits(*terms, true, 20));
        if (!hits)
            std::abort(); // a ready index answers every query
        for (const NoteHit &hit : *hits) {
            if (!library.notes.contains(hit.noteID))
                std::abort();
        }
    }
    return 0;
}
