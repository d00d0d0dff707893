#pragma once

#include <optional>
#include <vector>

#include "core/Settings.h"
#include "store/PassingsJournal.h"
#include "store/RunStore.h"
#include "store/StoredRun.h"

namespace corvalen {

// Puts the passings a killed start took (or never took) but the database did not get into the
// run they belong to: the run the database holds unfinished, or a new one their first lap
// starts. Each lap is made as the stopwatch made it then, at its own stamp; what it gives is
// handed to `store` as changes of that run, with `mark`, and the run as it now stands is
// returned. A clear is not replayed: it was a question to the racer, whose answer no journal
// holds, and the run it would have ended stays whole.
std::optional<StoredRun> ReplayPassings(std::optional<StoredRun> run,
                                        const std::vector<Passing>& passings,
                                        const Settings& settings, RunStore* store,
                                        std::optional<JournalMark> mark);

}  // namespace corvalen
