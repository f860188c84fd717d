/*
 * Gives the audio tests their outside help: synthesised speech, sample maths and throwaway
 * sources. run() starts the command-line tools; speechPcm() and VirtualSource build on it and
 * report failure as empty bytes or an unset module instead of throwing. MicFeeder and
 * VirtualSource each tie a resource to their lifetime and release it in the destructor.
 */
#include "AudioTestSupport.h"

#include "support/TestMicrophone.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstring>

namespace AudioTestSupport {

bool haveTestServices()
{
    return qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES");
}

bool run(const QString &program, const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000))
        return false;
    // Filled even when the program then turns out to have failed; left untouched on a timeout.
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray speechPcm(const QString &text)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath("speech.wav");
    const QString raw = dir.filePath("speech.raw");
    if (!run("espeak-ng", {"-w", wav, text}))
        return {};
    if (!run("sox",
             {wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", "-t", "raw", raw}))
        return {};
    QFile file(raw);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<float> floatsFromPcm16(const QByteArray &pcm)
{
    // An odd trailing byte is dropped: 5 bytes give 2 samples.
    std::vector<float> samples(size_t(pcm.size()) / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t value;
        // Copied bytewise because the data need not be aligned for int16_t.
        std::memcpy(&value, pcm.constData() + 2 * i, 2);
        samples[i] = value / 32768.0f;
    }
    return samples;
}

double rms(const std::vector<float> &samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

MicFeeder::MicFeeder(QByteArray pcm)
{
    m_thread = std::thread([pcm = std::move(pcm)] {
        TestSupport::TestMicrophone microphone;
        // At the pace of a real microphone, 100 ms at a time.
        constexpr qsizetype chunk = 3200;
        // 3200 bytes are 1600 samples of 16 bits, 100 ms at 16 kHz; mid() shortens the last piece.
        for (qsizetype offset = 0; microphone.isOpen() && offset < pcm.size(); offset += chunk) {
            if (!microphone.write(pcm.mid(offset, chunk), std::chrono::seconds(30)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
}

MicFeeder::~MicFeeder()
{
    // Destroying a joinable std::thread would terminate the program.
    wait();
}

void MicFeeder::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

VirtualSource::VirtualSource(const QString &name)
{
    QByteArray output;
    // pactl prints the new module's index, which is needed later to unload it.
    if (run("pactl", {"load-module", "module-null-source", "source_name=" + name}, &output))
        m_module = QString::fromUtf8(output).trimmed();
}

VirtualSource::~VirtualSource()
{
    unload();
}

void VirtualSource::unload()
{
    if (!m_module.isEmpty())
        run("pactl", {"unload-module", m_module});
    // Forgotten even if pactl failed, so the destructor does not try again.
    m_module.clear();
}

} // namespace AudioTestSupport
