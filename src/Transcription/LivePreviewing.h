#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class SampleBuffer;

// One take's stream of preview texts. Each update is the whole preview of
// the most recent audio, to show in place of the previous one. Destroying
// the stream (or stop()) ends its producer; a pass that is running then
// still completes, but its text is not sent.
class LivePreviewStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void stop() = 0;

Q_SIGNALS:
    void update(const QString &text);
};

class LivePreviewing
{
public:
    virtual ~LivePreviewing() = default;
    virtual std::unique_ptr<LivePreviewStream> updates(std::shared_ptr<SampleBuffer> buffer,
                                                       std::optional<QString> language) = 0;
};
