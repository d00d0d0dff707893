// Test helper: a pseudo-terminal pair standing in for a timing device. Prints the device path,
// then for each line read from standard input writes that line's bytes (without the newline) to
// the device and prints the wall-clock time of the write in milliseconds. A line "?" writes
// nothing and prints how many bytes sent wait unread on the device's side (by a program that was
// killed before it read them).
#include <sys/ioctl.h>

#include <chrono>
#include <iostream>
#include <string>

#include "tests/support/PtyPair.h"

int main() {
  const corvalen::test::PtyPair pty;
  if (pty.path.empty()) return 1;
  std::cout << pty.path << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "?") {
      int waiting = 0;
      ::ioctl(pty.slave, FIONREAD, &waiting);
      std::cout << waiting << std::endl;
      continue;
    }
    if (!line.empty() && !pty.Send(line)) return 1;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::cout << now.count() << std::endl;
  }
  return 0;
}
