#pragma once

#include "Text/DictionaryData.h"

// Two writers of one dictionary file: what one process changed since it
// read the file is carried onto what another wrote there meanwhile.
namespace DictionaryMerge {

// `theirs` with the changes that lead from `base` to `mine`: words and
// fillers added or removed (ignoring case), rules added, changed or removed
// by id. A rule of ours whose trigger another rule of theirs now uses is
// left out, as an import leaves out a conflicting rule.
DictionaryData changesOnto(const DictionaryData &base, const DictionaryData &mine,
                           const DictionaryData &theirs);

} // namespace DictionaryMerge
