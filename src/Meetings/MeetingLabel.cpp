/*
 * Picks the name shown for a segment's speaker: the name stored in the meeting, then a numbered or
 * keyed fallback, then the label of the track.
 */
#include "Meetings/MeetingLabel.h"

#include <QCoreApplication>

namespace MeetingLabel {

QString defaultLabel(MeetingTrack track)
{
    return track == MeetingTrack::me ? QCoreApplication::translate("MeetingLabel", "Ja")
                                     : QCoreApplication::translate("MeetingLabel", "Rozmówcy");
}

QString label(const MeetingRecord &meeting, MeetingTrack track,
              const std::optional<QString> &speaker)
{
    if (!speaker) {
        return defaultLabel(track);
    }
    // value() gives an empty string for an unknown key, so a speaker without an entry and one with
    // an empty name both get the fallback; key "2" gives "Mówca 2" when untranslated.
    const QString name = meeting.speakerNames.value(*speaker);
    if (!name.isEmpty()) {
        return name;
    }
    return QCoreApplication::translate("MeetingLabel", "Mówca %1").arg(*speaker);
}

} // namespace MeetingLabel
