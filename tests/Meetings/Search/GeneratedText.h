#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Texts of a generated library: the same on every run.
namespace GeneratedText {

// A fixed pseudo-random sequence.
class Sequence
{
public:
    explicit Sequence(quint64 seed = 20)
        : m_state(seed)
    {}
    int next(int bound)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(bound));
    }

private:
    quint64 m_state;
};

// `words` words of `vocabulary`, picked by `sequence`.
inline QString sentence(Sequence &sequence, const QStringList &vocabulary, int words)
{
    QStringList picked;
    for (int i = 0; i < words; ++i)
        picked.append(vocabulary[sequence.next(int(vocabulary.size()))]);
    return picked.join(QLatin1Char(' '));
}

} // namespace GeneratedText
