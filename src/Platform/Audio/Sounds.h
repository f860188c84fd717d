#pragma once

#include "Audio/SoundCue.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QSoundEffect;

// One ready player per cue; plays a cue when the "sounds" setting is on.
// Main thread only.
class Sounds : public QObject, public SoundPlaying
{
    Q_OBJECT

public:
    // `soundsEnabled` is read at every play; cues are "<name>.wav" in `folder`.
    explicit Sounds(std::function<bool()> soundsEnabled,
                    QString folder = QStringLiteral(":/sounds"), QObject *parent = nullptr);
    ~Sounds() override;

    void play(SoundCue cue) override;

    // The cue's sound was found and has not failed to load.
    bool hasPlayer(SoundCue cue) const;
    bool isPlaying(SoundCue cue) const;
    bool isReady(SoundCue cue) const;

    static float volume(SoundCue cue) { return cue == SoundCue::Error ? 0.2f : 0.3f; }

private:
    void load(SoundCue cue, const QString &folder);

    std::function<bool()> m_soundsEnabled;
    std::map<SoundCue, std::unique_ptr<QSoundEffect>> m_players;
};
