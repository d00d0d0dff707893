// Test helper: a pseudo-terminal pair standing in for a timing device. Prints the device path,
// then for each line read from standard input writes that line's bytes (without the newline) to
// the device and prints the wall-clock time of the write in milliseconds.
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>

int main() {
  int master = -1, slave = -1;
  char name[256];
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
  std::cout << name << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && ::write(master, line.data(), line.size()) < 0) return 1;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::cout << now.count() << std::endl;
  }
  return 0;
}
