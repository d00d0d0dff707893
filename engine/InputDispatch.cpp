#include "engine/Stopwatch.h"

namespace corvalen {
namespace {

// Only the first byte of a batch is a command. A batch longer than the buffer is read away in
// pieces, so it can neither overrun the buffer nor come back as a batch of its own.
constexpr uint32_t kBufferSize = 256;

bool ReadBatch(SerialInput& serial, int32_t count, char& first) {
  char buffer[kBufferSize];
  bool got = false;
  uint32_t left = count > 0 ? static_cast<uint32_t>(count) : 0;
  while (left > 0) {
    const uint32_t want = std::min(left, kBufferSize - 1);
    const int32_t n = serial.Read(buffer, want);
    if (n <= 0) break;
    if (!got) first = buffer[0];
    got = true;
    left -= std::min(left, static_cast<uint32_t>(n));
  }
  return got;
}

}  // namespace

void Stopwatch::DeviceLap(uint32_t tick) {
  if (confirmOpen_)
    host_.AnswerReset(false);
  else
    LapCapture(tick);
}

void Stopwatch::DeviceClear() {
  if (confirmOpen_)
    host_.AnswerReset(true);
  else
    Clear();
}

// Each flag is cleared before the event is acted on: acting can open a modal box whose nested
// ticks must not take the same event again, but must take new ones.
void Stopwatch::DispatchInputs(InputHandoff& h, SerialInput& serial) {
  if (h.SerialPending.load(std::memory_order_acquire) != 0) {
    const int32_t count = h.SerialCount;
    const uint32_t tick = h.SerialTick;
    char first = 0;
    const bool got = ReadBatch(serial, count, first);
    h.SerialPending.store(0, std::memory_order_release);
    if (got && first == '@') DeviceLap(tick);
    if (got && first == '*') DeviceClear();
  }

  if (h.SwitchPending.load(std::memory_order_acquire) != 0) {
    const uint32_t bits = h.SwitchBits;
    const uint32_t tick = h.SwitchTick;
    h.SwitchPending.store(0, std::memory_order_release);
    if (bits & 1) DeviceLap(tick);
    if (bits & 2) DeviceClear();
  }
}

}  // namespace corvalen
