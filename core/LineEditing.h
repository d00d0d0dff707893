#pragma once

#include "core/Stopwatch.h"

namespace corvalen {

// Delete Line: removes the selected finished laps (never the base row or the current lap) and
// folds each removed lap's time into the lap after it, so every split time stays as it was; the
// lap that took the time is marked "(calculated Lap)". Then every row is renumbered.
void DeleteLines(Stopwatch& sw);

// Insert Line: an empty row marked "(added record)" above the first selected row, then every row
// is renumbered. Nothing happens when no row is selected.
void InsertLine(Stopwatch& sw);

}  // namespace corvalen
