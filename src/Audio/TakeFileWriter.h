#pragma once

#include <QString>

#include <cstddef>

typedef struct sf_private_tag SNDFILE;

// Writes 16 kHz mono float samples as signed 16-bit little-endian PCM: a WAV
// file for ".wav", a CAF file for ".caf". Samples outside [-1, 1] are clipped.
class TakeFileWriter
{
public:
    TakeFileWriter() = default;
    ~TakeFileWriter();
    TakeFileWriter(const TakeFileWriter &) = delete;
    TakeFileWriter &operator=(const TakeFileWriter &) = delete;

    // False with lastError() on failure.
    bool open(const QString &path);
    bool write(const float *samples, size_t count);
    // Rewrites the header after every write, so that a file whose writer is
    // killed still reads whole up to the last write.
    void keepHeaderCurrent();
    // Finalises the header; false when that failed.
    bool close();
    bool isOpen() const { return m_file != nullptr; }
    QString lastError() const { return m_error; }

private:
    SNDFILE *m_file = nullptr;
    QString m_error;
};
