#pragma once

#include <atomic>
#include <memory>

#include "io/Comm95.h"

namespace corvalen {

// Where the poller asks how many bytes wait.
class SerialSource {
 public:
  virtual ~SerialSource() = default;
  // -1 when there is no port.
  virtual int32_t BytesWaiting() = 0;
};

// ComPort: the one serial port object, owned by the UI thread and asked by the poller. The
// poller never blocks and never allocates: it marks itself in use, then looks; the UI thread
// unpublishes a port and waits out a look in progress before it closes or replaces it.
class SerialPortSlot : public SerialSource {
 public:
  ~SerialPortSlot() override;

  int32_t BytesWaiting() override;  // poller thread

  Comm95* Port() const { return owned_.get(); }  // UI thread
  void Install(std::unique_ptr<Comm95> port);    // UI thread
  std::unique_ptr<Comm95> Remove();              // UI thread

 private:
  std::atomic<Comm95*> published_{nullptr};
  std::atomic<bool> inUse_{false};
  std::unique_ptr<Comm95> owned_;
};

}  // namespace corvalen
