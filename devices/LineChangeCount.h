#pragma once

#include <cstdint>

namespace corvalen {

// How often one modem line changed between two looks, from the running count of its changes
// that the driver keeps and from its level. The count is read just before the level, so a change
// between the two shows in the level first: one more change than counted is then taken at once,
// and held back from the count that shows it later. A driver can also count two quick changes as
// one; the level is the truth: a line whose level differs from the last look changed an odd
// number of times, one whose level does not, an even number.
class LineChangeCount {
 public:
  // The count as the line is first looked at.
  void Start(uint32_t count) {
    seen_ = count;
    ahead_ = 0;
  }
  // The changes since the last look, given the driver's count now (it wraps) and whether the
  // level differs from the last look's.
  uint32_t Take(uint32_t count, bool levelDiffers) {
    uint32_t changes = count - seen_;
    seen_ = count;
    const uint32_t takenAlready = changes < ahead_ ? changes : ahead_;
    changes -= takenAlready;
    ahead_ -= takenAlready;
    if ((changes % 2 == 1) != levelDiffers) {
      ++changes;
      ahead_ = 1;
    }
    return changes;
  }

 private:
  uint32_t seen_ = 0;
  uint32_t ahead_ = 0;  // changes taken from the level that the count has not shown yet
};

}  // namespace corvalen
