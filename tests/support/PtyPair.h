#pragma once

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace corvalen::test {

// A pseudo-terminal pair standing in for a timing device: the program opens `path` (the slave
// side, a tty like a serial port) and the test writes the device's bytes to the master. `path`
// is empty when no pair could be made.
class PtyPair {
 public:
  PtyPair() {
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
  }
  ~PtyPair() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // True when every byte went out.
  bool Send(const std::string& bytes) const {
    return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Raw mode on the slave side, so a reader there sees each byte as it comes.
  void MakeRaw() const {
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
  }

  int master = -1;
  int slave = -1;
  std::string path;
};

}  // namespace corvalen::test
