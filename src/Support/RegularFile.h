#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// Opens files that are read as data (recordings, model files) so that a FIFO,
// a device or a folder in their place is refused at once instead of blocking
// the reader or being taken for a file.
class RegularFile
{
public:
    enum class Problem { none, missing, notRegular, unreadable, tooLarge };

    // Opens `path` read-only without waiting on a writer; problem() says
    // why when it is not a readable regular file.
    explicit RegularFile(const QString &path);
    ~RegularFile();
    RegularFile(RegularFile &&other) noexcept;
    RegularFile &operator=(RegularFile &&other) = delete;
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    Problem problem() const { return m_problem; }
    qint64 size() const { return m_size; }
    int descriptor() const { return m_fd; }
    // Hands the descriptor over to a reader that closes it.
    int release();

    // At most `limit` bytes from the start.
    QByteArray head(qint64 limit) const;
    // The whole file, or nothing (problem tooLarge) when it holds more than `limit`.
    std::optional<QByteArray> readAll(qint64 limit);

    // Why the file cannot be read, for a message ("not a regular file").
    // `limit` is the one readAll() was given.
    QString problemText(qint64 limit) const;

    // The whole regular file at `path` when it holds at most `limit` bytes,
    // else problemText() of what stood in the way.
    static std::variant<QByteArray, QString> readBounded(const QString &path, qint64 limit);

    // Whether `path` names a regular file (after links), without opening it.
    static bool isRegular(const QString &path);

private:
    int m_fd = -1;
    qint64 m_size = 0;
    Problem m_problem = Problem::none;
};
