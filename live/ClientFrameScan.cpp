#include "live/ClientFrameScan.h"

namespace corvalen {

ClientFrameScan ClientFrameScan::Of(const unsigned char* data, size_t size, uint64_t maxPayload) {
  ClientFrameScan scan;
  size_t at = 0;
  while (size - at >= 2) {
    const unsigned char second = data[at + 1];
    if ((second & 0x80) == 0) {
      scan.verdict = Verdict::Unmasked;
      break;
    }
    // The length: seven bits, or 126 and two bytes, or 127 and eight bytes, in network order.
    const unsigned shortLength = second & 0x7f;
    const size_t lengthBytes = shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0;
    const size_t header = 2 + lengthBytes + 4;  // the mask's four bytes follow the length
    if (size - at < header) break;
    uint64_t payload = shortLength;
    if (lengthBytes != 0) {
      payload = 0;
      for (size_t i = 0; i < lengthBytes; ++i) payload = (payload << 8) | data[at + 2 + i];
    }
    if (payload > maxPayload) {
      scan.verdict = Verdict::TooLong;
      break;
    }
    // payload is at most maxPayload, so this cannot wrap.
    if (size - at - header < payload) break;
    at += header + static_cast<size_t>(payload);
    scan.whole = at;
  }
  return scan;
}

}  // namespace corvalen
