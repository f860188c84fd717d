#pragma once

#include <QString>

#include <stdexcept>

// The error of a take. Only the cases the on-device engine and its callers
// raise so far; the dictation controller adds the others.
class DictationError : public std::runtime_error
{
public:
    enum class Kind { modelNotReady, modelPreparing };

    explicit DictationError(Kind kind);

    Kind kind() const { return m_kind; }
    // The Polish text shown to the user (a translation key).
    QString errorDescription() const;
    bool operator==(const DictationError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};
