// Feeds arbitrary bytes to the look at a viewer's WebSocket frames, as if they came over the
// network, and checks what it says of them against itself: the whole frames it counts are a
// prefix that looks the same alone, a shorter stream never counts more, and a verdict, once
// given, does not change with what comes after.
#include <cstdint>
#include <cstdlib>

#include "live/ClientFrameScan.h"

using corvalen::ClientFrameScan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the longest payload allowed, small ones included.
  const uint64_t maxPayload = data[0] == 255 ? UINT64_MAX : uint64_t(data[0]) * 8;
  ++data;
  --size;
  const ClientFrameScan all = ClientFrameScan::Of(data, size, maxPayload);
  if (all.whole > size) std::abort();
  const ClientFrameScan prefix = ClientFrameScan::Of(data, all.whole, maxPayload);
  if (prefix.whole != all.whole || prefix.verdict != ClientFrameScan::Verdict::Fine) std::abort();
  const size_t cut = size / 2;
  const ClientFrameScan shorter = ClientFrameScan::Of(data, cut, maxPayload);
  if (shorter.whole > all.whole) std::abort();
  if (shorter.verdict != ClientFrameScan::Verdict::Fine &&
      (shorter.verdict != all.verdict || shorter.whole != all.whole))
    std::abort();
  return 0;
}
