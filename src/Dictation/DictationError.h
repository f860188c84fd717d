#pragma once

#include <QString>

#include <exception>
#include <string>

// The error of a take. message() is the Polish text the user sees.
class DictationError : public std::exception
{
public:
    enum class Kind {
        emptyResult,
    };

    static DictationError of(Kind kind) { return DictationError(kind); }

    Kind kind() const { return m_kind; }
    QString message() const;
    QString logName() const;
    const char *what() const noexcept override { return m_what.c_str(); }

    bool operator==(const DictationError &other) const { return m_kind == other.m_kind; }

private:
    explicit DictationError(Kind kind);

    Kind m_kind;
    std::string m_what;
};
