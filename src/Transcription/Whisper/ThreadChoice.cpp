/*
 * Measures which thread count runs fastest, keeps the answer in a file, and lowers it while other
 * programs are busy. physicalCores feeds candidates, fastest times those through the caller's
 * timer, and keep and kept store and read the winner under processorKey. For a single pass,
 * othersRunning supplies the load that forLoad weighs against the chosen count. The counts come
 * from Linux's /proc and /sys files and the affinity mask, with a fallback value where these
 * cannot be read.
 */
#include "Transcription/Whisper/ThreadChoice.h"

#include "Transcription/Whisper/KeptMeasure.h"

#include <QDir>
#include <QFile>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <thread>
#include <utility>

namespace Whisper {
namespace {

QByteArray topology(int cpu, const char *name)
{
    QFile file(QStringLiteral("/sys/devices/system/cpu/cpu%1/topology/%2")
                   .arg(cpu)
                   .arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Runnable threads of the whole system, as the kernel counts them now: the
// "running/total" field of /proc/loadavg; -1 when unreadable.
int runnableThreads()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = file.readAll().split(' ');
    if (fields.size() < 4)
        return -1;
    bool ok = false;
    const int running = fields[3].split('/').value(0).toInt(&ok);
    return ok ? running : -1;
}

} // namespace

// With 8 chosen on 8 cores, 3 other threads leave 5 free, at least half of 8, so 5 is returned.
// With 5 others only 3 are free, and the answer is 8 again.
int ThreadChoice::forLoad(int chosen, int cores, int othersRunning)
{
    chosen = std::max(1, chosen);
    const int free = cores - std::max(0, othersRunning);
    if (free >= chosen || free < std::max(1, (chosen + 1) / 2))
        return chosen;
    return free;
}

int ThreadChoice::ownRunnableThreads()
{
    int running = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) S ...": the name may hold spaces, the state follows its ')'.
        const QByteArray line = stat.readAll();
        // The last ')' is sought because the name itself may contain one.
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size() && line[close + 2] == 'R')
            ++running;
    }
    return running;
}

int ThreadChoice::othersRunning()
{
    std::vector<int> looks;
    for (int look = 0; look < 3; ++look) {
        if (look > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int all = runnableThreads();
        if (all < 0)
            return 0;
        // The two counts are read at different instants, so the difference can fall below zero.
        // Our own count includes the thread doing the looking.
        looks.push_back(std::max(0, all - ownRunnableThreads()));
    }
    std::sort(looks.begin(), looks.end());
    return looks[looks.size() / 2];
}

int ThreadChoice::physicalCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return 1;
    // Core ids repeat between packages, so a core is known by the pair. Two hardware threads of
    // one core give the same pair, and the set holds it once: 8 CPUs on 4 such cores count 4.
    std::set<std::pair<QByteArray, QByteArray>> cores;
    int threads = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        ++threads;
        const QByteArray package = topology(cpu, "physical_package_id");
        const QByteArray core = topology(cpu, "core_id");
        // Without a topology each thread counts as a core.
        cores.emplace(package.isEmpty() || core.isEmpty() ? QByteArray::number(cpu) : package,
                      core);
    }
    return std::max(1, std::min(threads, static_cast<int>(cores.size())));
}

std::vector<int> ThreadChoice::candidates(int cores)
{
    cores = std::max(1, cores);
    // The set sorts the counts and drops repeats: 8 cores give 4, 6, 7, 8, while 2 cores give just
    // 1 and 2.
    const std::set<int> counts{cores, std::max(1, cores - 1), std::max(1, cores * 3 / 4),
                               std::max(1, cores / 2)};
    return {counts.begin(), counts.end()};
}

std::string ThreadChoice::processorKey(EncoderArithmetic path, Isa isa)
{
    return KeptMeasure::processorName() + " | encoder " + encoderName(path) + " | kernels " +
           isaName(isa) + " r" + std::to_string(kernelsRevision) + " | threads chosen";
}

std::optional<int> ThreadChoice::kept(const QString &file, const std::string &key)
{
    const QJsonValue entry = KeptMeasure::read(file, key);
    // toInt gives the default 0 for a number that is not whole, so 4.5 counts as absent, as do
    // zero and negative counts.
    const int threads = entry.toInt(0);
    if (!entry.isDouble() || threads < 1)
        return std::nullopt;
    return threads;
}

void ThreadChoice::keep(const QString &file, const std::string &key, int threads)
{
    KeptMeasure::write(file, key, threads);
}

int ThreadChoice::fastest(const std::vector<int> &candidates, const Timer &timer, int rounds)
{
    std::vector<double> best(candidates.size(), std::numeric_limits<double>::infinity());
    for (const int threads : candidates)
        timer(threads); // warm: caches, the workers' first start
    // Each round goes through all candidates, so that a slow spell of the machine does not fall on
    // one count alone.
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < candidates.size(); ++i)
            best[i] = std::min(best[i], timer(candidates[i]));
    const double fastestTime = *std::min_element(best.begin(), best.end());
    std::size_t chosen = 0;
    // The first candidate is a mere starting point and gives way to the first within the limit.
    // With 4, 6 and 8 threads at 1.30, 1.01 and 1.00 s the limit is 1.02 s: 6 replaces 4, and 8
    // does not replace 6.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (best[i] <= 1.02 * fastestTime &&
            (best[chosen] > 1.02 * fastestTime || candidates[i] < candidates[chosen]))
            chosen = i;
    return candidates[chosen];
}

} // namespace Whisper
