#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// One opened recording as the player model drives it. Opening answers
// later, with `opened` or `failed`; times are seconds. While the sound at
// the current position is still being decoded, `isBuffering` is true.
class AudioPlayback : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void open(const QString &path) = 0;
    virtual double duration() const = 0;
    virtual double position() const = 0;
    virtual void setPosition(double seconds) = 0;
    virtual void setRate(double rate) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isBuffering() const { return false; }

    using Factory = std::function<std::unique_ptr<AudioPlayback>()>;
    // Decodes as it plays, into a stream on the default sound output.
    static std::unique_ptr<AudioPlayback> makeDefault();

Q_SIGNALS:
    void opened();
    void failed(const QString &description);
    void bufferingChanged();
};
