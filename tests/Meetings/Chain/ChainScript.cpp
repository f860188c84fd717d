/*
 * Holds one fixed eight-turn meeting and moves its spoken form between processes through a folder
 * of three files: two raw float tracks and a text file of turn times. One process fills a Fixture
 * and calls save; another calls load on the same folder, which takes the texts from turns() again
 * and reads just the audio and the times from disk. Times are matched to turns by position, so
 * both processes must share the same script. File failures surface as std::runtime_error.
 */
#include "ChainScript.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstring>
#include <stdexcept>

namespace ChainScript {
namespace {

QString inFolder(const QString &folder, const char *name)
{
    return QDir(folder).filePath(QString::fromLatin1(name));
}

void writeSamples(const QString &path, const std::vector<float> &samples)
{
    QFile file(path);
    // Raw floats in the machine's byte order, without a header: three samples make a 12-byte file,
    // and the size alone tells the reader the count.
    const auto bytes = qint64(samples.size() * sizeof(float));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(samples.data()), bytes) != bytes)
        throw std::runtime_error("cannot write " + path.toStdString());
}

std::vector<float> readSamples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray bytes = file.readAll();
    // Integer division drops trailing bytes that do not fill a float, so 10 bytes give 2 samples,
    // and the copy below takes just those 8 bytes.
    std::vector<float> samples(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// A turn of the script; its times come with the spoken tracks.
Turn turn(MeetingTrack track, int voice, const char *live, const char *cloud,
          const char *corrected = "")
{
    return Turn{track,
                voice,
                QString::fromUtf8(live),
                QString::fromUtf8(cloud),
                QString::fromUtf8(corrected),
                0,
                0};
}

} // namespace

QList<Turn> turns()
{
    const auto them = MeetingTrack::them;
    const auto me = MeetingTrack::me;
    // The order is the order of speaking. The live texts use single spaces, because liveSegments
    // splits them into words there. Only the fourth turn has a corrected text.
    return {
        turn(them, 1, "dzień dobry zaczynamy od budżetu na przyszły rok",
             "Dzień dobry, zaczynamy od budżetu na przyszły rok."),
        turn(them, 2, "najpierw musimy ustalić plan zatrudnienia w zespole",
             "Najpierw musimy ustalić plan zatrudnienia w zespole."),
        turn(me, 0, "zgoda zapiszę to w notatkach ze spotkania",
             "Zgoda, zapiszę to w notatkach ze spotkania."),
        turn(them, 1, "stać nas na dwie osoby jeśli sprzedaż welmory urośnie",
             "Stać nas na dwie osoby, jeśli sprzedaż Welmory urośnie.",
             "Stać nas na dwie osoby, jeśli sprzedaż Velmory urośnie."),
        turn(them, 2, "w takim razie zapytajmy dział finansów w poniedziałek",
             "W takim razie zapytajmy dział finansów w poniedziałek."),
        turn(me, 0, "wyślę wszystkim podsumowanie po tym spotkaniu",
             "Wyślę wszystkim podsumowanie po tym spotkaniu."),
        turn(them, 1, "prześlę liczby wszystkim zaraz po tej rozmowie",
             "Prześlę liczby wszystkim zaraz po tej rozmowie."),
        turn(them, 2, "dziękuję i proszę dodać koszty nowego biura",
             "Dziękuję i proszę dodać koszty nowego biura."),
    };
}

QString title()
{
    return QStringLiteral("Demo dla klienta");
}

QStringList vocabulary()
{
    // The tests expect exactly this entry in the cloud request's keyterms and in the correction
    // prompt.
    return {QStringLiteral("Velmora")};
}

void save(const QString &folder, const Fixture &fixture)
{
    writeSamples(inFolder(folder, "me.f32"), fixture.me);
    writeSamples(inFolder(folder, "them.f32"), fixture.them);
    QStringList times;
    // Seventeen significant digits bring a double back from text unchanged. The lines are joined
    // without a final newline, which load would count as one more line.
    for (const Turn &turn : fixture.turns)
        times.append(QString::number(turn.start, 'g', 17) + QLatin1Char(' ') +
                     QString::number(turn.end, 'g', 17));
    QFile file(inFolder(folder, "times.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(times.join('\n').toUtf8()) < 0)
        throw std::runtime_error("cannot write the turn times");
}

Fixture load(const QString &folder)
{
    Fixture fixture{turns(), readSamples(inFolder(folder, "me.f32")),
                    readSamples(inFolder(folder, "them.f32"))};
    QFile file(inFolder(folder, "times.txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the turn times");
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // Times written for a script with a different number of turns are refused here, before any is
    // assigned by index.
    if (lines.size() != fixture.turns.size())
        throw std::runtime_error("the turn times do not fit the script");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList pair = lines[i].split(' ');
        fixture.turns[i].start = pair.value(0).toDouble();
        fixture.turns[i].end = pair.value(1).toDouble();
    }
    return fixture;
}

QList<MeetingSegmentRecord> liveSegments(const Fixture &fixture, const QUuid &meetingID)
{
    QList<MeetingSegmentRecord> segments;
    for (const Turn &turn : fixture.turns) {
        MeetingSegmentRecord segment;
        segment.meetingID = meetingID;
        segment.track = turn.track;
        segment.start = turn.start;
        segment.end = turn.end;
        segment.text = turn.live;
        const QStringList words = turn.live.split(' ');
        // A 4 s turn of 8 words gives steps of 0.5 s, so the word at k = 2 runs from 1.0 to 1.5 s
        // into the turn. split returns at least one part, so the divisor is never zero.
        const double step = (turn.end - turn.start) / double(words.size());
        for (qsizetype k = 0; k < words.size(); ++k)
            segment.words.append(MeetingWord{words[k], turn.start + step * double(k),
                                             turn.start + step * double(k + 1)});
        segments.append(segment);
    }
    return segments;
}

} // namespace ChainScript
