/*
 * Supplies value lists and name functions for parameterized tests over kernel sets and encoder
 * paths, with a skip macro and a guard for environment variables. The kernel list is filtered by
 * what the CPU supports, so its tests differ between machines. The encoder list is fixed, and a
 * test body has to use the macro to skip a path that cannot run.
 */
#pragma once

#include "Transcription/Whisper/WhisperArithmetic.h"
#include "Transcription/Whisper/WhisperKernels.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The kernel sets this CPU runs, as test parameters.
namespace KernelChoices {

// Keeps the order portable, avx2, avx512 and leaves out what the CPU lacks, so the number of
// generated tests depends on the machine.
inline std::vector<Whisper::Isa> supported()
{
    std::vector<Whisper::Isa> isas;
    for (const Whisper::Isa isa :
         {Whisper::Isa::portable, Whisper::Isa::avx2, Whisper::Isa::avx512})
        if (Whisper::isaSupported(isa))
            isas.push_back(isa);
    return isas;
}

// The result becomes part of a test name, which GoogleTest limits to letters, digits and
// underscores and wants unique within a suite.
inline std::string label(const ::testing::TestParamInfo<Whisper::Isa> &info)
{
    switch (info.param) {
    case Whisper::Isa::avx512:
        return "avx512";
    case Whisper::Isa::avx2:
        return "avx2";
    case Whisper::Isa::portable:
        // Leaves the switch for the return below, which also covers a value outside the
        // enumerators.
        break;
    }
    return "portable";
}

// Every encoder path; a test of one this machine lacks skips with the reason.
inline std::vector<Whisper::EncoderArithmetic> encoderPaths()
{
    return {Whisper::EncoderArithmetic::f32, Whisper::EncoderArithmetic::bf16,
            Whisper::EncoderArithmetic::amx, Whisper::EncoderArithmetic::int8};
}

// encoderName has to give a distinct, valid test name for each path, as label does for the kernel
// sets.
inline std::string pathLabel(const ::testing::TestParamInfo<Whisper::EncoderArithmetic> &info)
{
    return Whisper::encoderName(info.param);
}

// Skips the running test when this process cannot run `path`, saying why.
#define SKIP_UNLESS_AVAILABLE(path)                                                                \
    do {                                                                                           \
        QString why;                                                                               \
        if (!Whisper::encoderAvailable(path, &why))                                                \
            GTEST_SKIP() << Whisper::encoderName(path)                                             \
                         << " path not run here: " << why.toStdString();                           \
    } while (false)

// Sets an environment variable (empty: unset) for its lifetime.
class ScopedVariable
{
public:
    // The old value is saved in the initializer list, before the body changes the variable. A null
    // value is not allowed, because its first character is read.
    ScopedVariable(const char *name, const char *value)
        : m_name(name)
        , m_saved(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (*value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        // qgetenv gives an empty array both for an unset variable and for one set to nothing; the
        // flag tells the two apart.
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the same variable a second time, perhaps over a later change.
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char *m_name;
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace KernelChoices
