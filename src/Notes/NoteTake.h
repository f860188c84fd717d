#pragma once

#include "Support/UserError.h"

#include <QString>

#include <exception>
#include <string>

// A file operation of NoteTake::adoptAudio that failed, with the file
// system's own message.
class NoteTakeError : public std::exception, public UserError
{
public:
    enum class Kind { createFolder, removeExisting, move };

    NoteTakeError(Kind kind, QString path, QString detail);

    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }
    // Polish, for the user.
    QString message() const;
    // English, for the log.
    QString userMessage() const override { return message(); }
    QString logName() const override;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_path;
    QString m_detail;
    std::string m_what;
};

// How a dictated take becomes part of a note.
namespace NoteTake {

// Moves the take's audio file to `to`, creating its folder and replacing a
// file already there. Throws NoteTakeError; a failed step ends it at once.
void adoptAudio(const QString &from, const QString &to);

// `body` trimmed, a blank line, then `text`; `text` alone when the trimmed
// body is empty. `text` itself is not trimmed.
QString appending(const QString &text, const QString &body);

} // namespace NoteTake
