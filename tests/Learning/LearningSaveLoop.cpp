// Saves the learning file over and over until it is killed; prints
// "SAVED" after the first save so the test knows the loop runs.
#include "Learning/LearningStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    LearningStore store(QString::fromLocal8Bit(argv[1]));
    for (qint64 round = 1;; ++round) {
        store.update([round](LearningData &data) {
            data.samplesSinceDistill = round;
            // Large enough that a write takes several system calls.
            data.styleProfile = QString(20000 + int(round % 997), QLatin1Char('x'));
        });
        if (round == 1) {
            std::puts("SAVED");
            std::fflush(stdout);
        }
    }
}
