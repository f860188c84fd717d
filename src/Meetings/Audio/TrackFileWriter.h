#pragma once

#include "Audio/TakeFileWriter.h"

#include <QString>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

class TrackFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes one meeting track file: CAF, 16 kHz mono 16-bit little-endian, from
// float samples, clipped. The header is rewritten after every write, so a
// file whose process was killed still reads whole. Any thread.
class TrackFileWriter
{
public:
    // Called once, with the error text, on the thread of the first failed write.
    using WriteFailed = std::function<void(const QString &)>;

    // Creates the folder and the file; throws TrackFileError.
    explicit TrackFileWriter(const QString &path, WriteFailed onWriteFailed = {});
    ~TrackFileWriter();
    TrackFileWriter(const TrackFileWriter &) = delete;
    TrackFileWriter &operator=(const TrackFileWriter &) = delete;

    // Nothing once closed. A failed write drops its samples; later writes
    // are tried again.
    void append(const std::vector<float> &samples);
    void close();
    int64_t count() const;
    bool isOpen() const;

private:
    mutable std::mutex m_lock;
    TakeFileWriter m_file;
    int64_t m_count = 0;
    bool m_writeErrorLogged = false;
    WriteFailed m_onWriteFailed;
};
