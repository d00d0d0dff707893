#pragma once

#include <cstddef>
#include <cstdint>

namespace corvalen {

// What a WebSocket client has sent so far, looked at frame by frame before the WebSocket reads
// any of it. Only the frames' headers are read: the WebSocket itself checks the rest. A client
// must mask every frame (a browser always does): an unmasked one ends the connection, as does a
// frame longer than a viewer may send, which would otherwise be buffered whole before anyone
// looked at it.
struct ClientFrameScan {
  enum class Verdict { Fine, Unmasked, TooLong };

  // Bytes from the start that are whole frames, every one masked and short enough; what follows
  // them is an unfinished frame, or the frame the verdict is about.
  size_t whole = 0;
  Verdict verdict = Verdict::Fine;

  static ClientFrameScan Of(const unsigned char* data, size_t size, uint64_t maxPayload);
};

}  // namespace corvalen
