/*
 * Wraps one libsndfile handle: open creates the file, write appends to it, and close finalises it.
 * Failures put their text in m_error, which later successes do not clear.
 */
#include "Audio/TakeFileWriter.h"

#include <QFileInfo>

#include <sndfile.h>

#include <cerrno>
#include <cstring>

TakeFileWriter::~TakeFileWriter()
{
    close();
}

bool TakeFileWriter::open(const QString &path)
{
    // Reusing the writer finishes the previous file first.
    close();
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    // Any other suffix, or none, gives a WAV file.
    const bool caf =
        QFileInfo(path).suffix().compare(QLatin1String("caf"), Qt::CaseInsensitive) == 0;
    info.format = (caf ? SF_FORMAT_CAF : SF_FORMAT_WAV) | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    m_file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!m_file) {
        // With no handle, the library reports the error of the failed open.
        m_error = QString::fromUtf8(sf_strerror(nullptr));
        return false;
    }
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

void TakeFileWriter::keepHeaderCurrent()
{
    // Does nothing before open(), and holds for the current handle alone.
    if (m_file)
        sf_command(m_file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

bool TakeFileWriter::write(const float *samples, size_t count)
{
    if (!m_file) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    const auto written = sf_write_float(m_file, samples, static_cast<sf_count_t>(count));
    // After a failed write the library may report later writes as whole
    // while its error stays set.
    if (written == static_cast<sf_count_t>(count) && sf_error(m_file) == SF_ERR_NO_ERROR)
        return true;
    m_error = QString::fromUtf8(sf_strerror(m_file));
    // When the library has no error of its own to report, as on a short write, the system's text
    // is used.
    if (m_error.isEmpty() || sf_error(m_file) == SF_ERR_NO_ERROR)
        m_error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool TakeFileWriter::close()
{
    if (!m_file)
        return true;
    sf_write_sync(m_file);
    const int status = sf_close(m_file);
    m_file = nullptr;
    if (status != 0) {
        // The handle is gone after sf_close, so the text comes from the status number.
        m_error = QString::fromUtf8(sf_error_number(status));
        return false;
    }
    return true;
}
