#pragma once

#include <QString>
#include <exception>

// How a take can end badly, with the text the user sees.
class DictationError : public std::exception
{
public:
    enum class Case {
        noMicrophone,
        capture,
        stt,
        micDenied,
        accessibilityMissing,
        modelNotReady,
        modelPreparing,
        tooShort,
        emptyResult,
        cancelled
    };

    static DictationError noMicrophone(bool lidClosed);
    static DictationError capture(qint32 status);
    // A speech-recognition failure; its own description is shown unchanged.
    static DictationError stt(QString description);
    static DictationError micDenied() { return DictationError(Case::micDenied); }
    static DictationError accessibilityMissing()
    {
        return DictationError(Case::accessibilityMissing);
    }
    static DictationError modelNotReady() { return DictationError(Case::modelNotReady); }
    static DictationError modelPreparing() { return DictationError(Case::modelPreparing); }
    static DictationError tooShort() { return DictationError(Case::tooShort); }
    static DictationError emptyResult() { return DictationError(Case::emptyResult); }
    static DictationError cancelled() { return DictationError(Case::cancelled); }

    Case errorCase() const { return m_case; }
    QString errorDescription() const;
    QString logName() const;
    const char *what() const noexcept override { return "DictationError"; }

    bool operator==(const DictationError &other) const
    {
        return m_case == other.m_case && m_lidClosed == other.m_lidClosed &&
               m_status == other.m_status && m_sttDescription == other.m_sttDescription;
    }

private:
    explicit DictationError(Case c)
        : m_case(c)
    {}

    Case m_case;
    bool m_lidClosed = false;
    qint32 m_status = 0;
    QString m_sttDescription;
};
