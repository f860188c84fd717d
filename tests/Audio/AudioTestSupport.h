#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace AudioTestSupport {

// True when the test services (PulseAudio with the virtual microphone) run.
bool haveTestServices();

// Runs a program to completion; false when it could not start or failed.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr);

// Speech synthesised by espeak-ng, as s16le 16 kHz mono bytes.
QByteArray speechPcm(const QString &text);

std::vector<float> floatsFromPcm16(const QByteArray &pcm);
double rms(const std::vector<float> &samples);

// Writes bytes into the virtual microphone's FIFO on a thread of its own, in
// real time.
class MicFeeder
{
public:
    explicit MicFeeder(QByteArray pcm);
    ~MicFeeder();
    MicFeeder(const MicFeeder &) = delete;
    MicFeeder &operator=(const MicFeeder &) = delete;
    void wait();

private:
    std::thread m_thread;
};

// A source loaded into the test server for as long as the object lives.
class VirtualSource
{
public:
    explicit VirtualSource(const QString &name);
    ~VirtualSource();
    VirtualSource(const VirtualSource &) = delete;
    VirtualSource &operator=(const VirtualSource &) = delete;
    void unload();
    bool isLoaded() const { return !m_module.isEmpty(); }

private:
    QString m_module;
};

} // namespace AudioTestSupport
