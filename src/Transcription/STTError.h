/*
 * Models a failed transcription as one copyable value: a kind, with a code and a detail for the
 * kinds that have them. Code that fails builds it through a named factory and throws it; code that
 * catches it branches on kind() or asks for a text. The user and log texts are worked out from the
 * fields on each call, while what() returns a string stored at construction.
 */
#pragma once

#include "Support/StoredMessage.h"
#include "Support/UserError.h"

#include <QString>

#include <exception>
#include <string>

// The one error of speech-to-text. message() is the Polish text the user
// sees; logName() is the English case name for log lines (never a body).
class STTError : public std::exception, public UserError
{
public:
    // A new kind needs a case in both wording() and logName(), which otherwise return empty
    // results for it. TranscriptionResult::fallbackNotice() also picks its text by kind.
    enum class Kind {
        server,
        network,
        missingKey,
        quotaExceeded,
        keychainTimeout,
        unauthorized,
        rateLimited,
        tooLarge,
        timeout,
        empty,
    };

    static STTError server(int code, QString message)
    {
        return STTError(Kind::server, code, std::move(message));
    }
    // There is no status to report here, so the code is 0; neither the wording nor the log name of
    // a network error uses it.
    static STTError network(QString message)
    {
        return STTError(Kind::network, 0, std::move(message));
    }
    static STTError missingKey() { return STTError(Kind::missingKey); }
    static STTError quotaExceeded() { return STTError(Kind::quotaExceeded); }
    static STTError keychainTimeout() { return STTError(Kind::keychainTimeout); }
    static STTError unauthorized() { return STTError(Kind::unauthorized); }
    static STTError rateLimited() { return STTError(Kind::rateLimited); }
    static STTError tooLarge() { return STTError(Kind::tooLarge); }
    static STTError timeout() { return STTError(Kind::timeout); }
    static STTError empty() { return STTError(Kind::empty); }

    // The text of an undecodable reply.
    static QString invalidResponseText();

    explicit STTError(Kind kind, int code = 0, QString message = {});

    Kind kind() const { return m_kind; }
    int code() const { return m_code; }
    // The server's short body or the transport's description.
    const QString &detail() const { return m_message; }

    QString message() const;
    QString userMessage() const override { return message(); }
    QString storedMessage() const override;
    QString logName() const override;
    const char *what() const noexcept override { return m_what.c_str(); }

    // Leaves out m_what, which follows from the other three. It is written by hand because a
    // defaulted comparison would also need std::exception to be comparable.
    bool operator==(const STTError &other) const
    {
        return m_kind == other.m_kind && m_code == other.m_code && m_message == other.m_message;
    }

private:
    StoredMessage::Source wording() const;

    Kind m_kind;
    int m_code;
    QString m_message;
    // Must stay the last member: members are initialised in the order of declaration, and this one
    // is computed from those above. what() hands out a pointer into it, valid while the error
    // lives.
    std::string m_what;
};
