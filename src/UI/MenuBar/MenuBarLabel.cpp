/*
 * Reduces the dictation and meeting phases to one flag, from which the tray's image and label
 * follow.
 */
#include "UI/MenuBar/MenuBarLabel.h"

#include "UI/Glass/GlassSymbols.h"

#include <QCoreApplication>
#include <QFile>

namespace MenuBarLabel {

bool isRecording(DictationPhase dictation, MeetingRecorder::Phase::Kind meeting)
{
    // A paused take still counts; one being transcribed or enhanced, and a meeting that is
    // finishing, do not.
    return dictation == DictationPhase::recording || dictation == DictationPhase::paused ||
           meeting == MeetingRecorder::Phase::Kind::recording;
}

QString imageName(bool recording)
{
    return recording ? QStringLiteral("MenuBarIconRecording") : QStringLiteral("MenuBarIcon");
}

QIcon icon(bool recording)
{
    const QString resource =
        QStringLiteral(":/menubar/") + imageName(recording) + QStringLiteral(".svg");
    // Checked first because a QIcon made from a missing file reports no error, which would leave
    // the tray without a picture.
    if (QFile::exists(resource))
        return QIcon(resource);
    return QIcon(GlassSymbols::iconFile(recording ? QStringLiteral("record.circle")
                                                  : QStringLiteral("waveform")));
}

QString accessibleLabel(bool recording)
{
    return recording ? QCoreApplication::translate("MenuBarLabel", "Velmora, nagrywanie")
                     : QStringLiteral("Velmora");
}

} // namespace MenuBarLabel
