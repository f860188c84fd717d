/*
 * Loads one QSoundEffect for each cue at construction and plays it on request. soundCueName
 * supplies both the file name and the text form of a cue, and the player map that load fills is
 * what play and the state queries look up. A cue whose file is missing or broken stays silent
 * while the others keep working.
 */
#include "Platform/Audio/Sounds.h"

#include "Audio/AudioLog.h"

#include <QDir>
#include <QFile>
#include <QSoundEffect>
#include <QUrl>

QString soundCueName(SoundCue cue)
{
    switch (cue) {
    case SoundCue::Start:
        return QStringLiteral("start");
    case SoundCue::Stop:
        return QStringLiteral("stop");
    case SoundCue::Error:
        return QStringLiteral("error");
    }
    return {};
}

// Searches the names soundCueName gives, so the two directions cannot drift apart. The match is
// exact: "start" gives Start, "Start" gives nullopt.
std::optional<SoundCue> soundCueFromName(const QString &name)
{
    for (const SoundCue cue : allSoundCues) {
        if (soundCueName(cue) == name)
            return cue;
    }
    return std::nullopt;
}

Sounds::Sounds(std::function<bool()> soundsEnabled, QString folder, QObject *parent)
    : QObject(parent)
    , m_soundsEnabled(std::move(soundsEnabled))
{
    for (const SoundCue cue : allSoundCues)
        load(cue, folder);
}

// Defined here because destroying the players needs the complete QSoundEffect type, which the
// header only forward-declares.
Sounds::~Sounds() = default;

void Sounds::load(SoundCue cue, const QString &folder)
{
    const QString name = soundCueName(cue);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".wav"));
    if (!QFile::exists(path)) {
        qCCritical(Log::audio(), "Sound resource missing: %s.wav", qUtf8Printable(name));
        return;
    }
    auto player = std::make_unique<QSoundEffect>();
    // QSoundEffect takes a URL, so the resource path ":/sounds/start.wav" becomes
    // "qrc:/sounds/start.wav"; other paths are taken as local files.
    player->setSource(path.startsWith(u':') ? QUrl(QStringLiteral("qrc") + path)
                                            : QUrl::fromLocalFile(path));
    player->setVolume(volume(cue));
    // Loading finishes in the background; a file that turns out unreadable
    // only silences its own cue.
    QSoundEffect *raw = player.get();
    connect(raw, &QSoundEffect::statusChanged, this, [raw, name] {
        if (raw->status() == QSoundEffect::Error)
            qCCritical(Log::audio(), "Sound %s failed to load: %s", qUtf8Printable(name),
                       qUtf8Printable(raw->source().toString()));
    });
    m_players.emplace(cue, std::move(player));
}

void Sounds::play(SoundCue cue)
{
    // An empty function counts as sounds being on.
    if (m_soundsEnabled && !m_soundsEnabled())
        return;
    const auto found = m_players.find(cue);
    if (found == m_players.end() || found->second->status() == QSoundEffect::Error)
        return;
    // A cue still sounding starts again from its beginning.
    found->second->stop();
    found->second->play();
}

bool Sounds::hasPlayer(SoundCue cue) const
{
    const auto found = m_players.find(cue);
    return found != m_players.end() && found->second->status() != QSoundEffect::Error;
}

bool Sounds::isPlaying(SoundCue cue) const
{
    const auto found = m_players.find(cue);
    return found != m_players.end() && found->second->isPlaying();
}

// Stricter than hasPlayer, which is already true while the file is still loading.
bool Sounds::isReady(SoundCue cue) const
{
    const auto found = m_players.find(cue);
    return found != m_players.end() && found->second->status() == QSoundEffect::Ready;
}
