#pragma once

#include "Learning/LearningData.h"

#include <QStringList>

// Two writers of one learning file: what one process changed since it read
// the file is carried onto what another wrote there meanwhile.
namespace LearningMerge {

struct Merged
{
    LearningData data;
    // The fields where both writers changed one value and theirs was kept.
    QStringList keptTheirs;
};

// `theirs` with the changes that lead from `base` to `mine`. Lists are
// matched by identity (terms and observations by id, pairs as the learning
// engine matches them, samples and days by value and day): what we added is
// added, what we removed is removed, and counts gain what we counted since
// `base`. The style profile is ours when only we changed it; when both did,
// theirs is kept.
Merged changesOnto(const LearningData &base, const LearningData &mine, const LearningData &theirs);

} // namespace LearningMerge
