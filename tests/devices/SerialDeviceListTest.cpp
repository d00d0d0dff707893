// The devices the Com page offers, through a fake of the system's enumeration.
#include <gtest/gtest.h>

#include "devices/SerialDeviceList.h"

namespace corvalen {
namespace {

class FakeDevices : public SerialDeviceSource {
 public:
  std::vector<SerialDeviceInfo> Devices() const override { return devices; }
  std::vector<std::pair<std::string, std::string>> StableNames() const override { return links; }
  // Drops ttyS3 from the choices. ttyACM0 would get false here too, yet it must stay in the list,
  // so this answer cannot decide for adapters.
  bool UartPresent(const std::string& path) const override { return path == "/dev/ttyS0"; }

  std::vector<SerialDeviceInfo> devices;
  std::vector<std::pair<std::string, std::string>> links;
};

TEST(SerialDeviceList, AdaptersByStableNameAndOnlyRealUarts) {
  FakeDevices system;
  system.devices = {
      {"/dev/ttyS0", "", "", "", 0, 0},
      {"/dev/ttyUSB0", "FTDI", "FT232R USB UART", "A50285BI", 0x0403, 0x6001},
      {"/dev/ttyS3", "", "", "", 0, 0},  // listed, but no chip answers behind it
      {"/dev/ttyACM0", "", "Timing gate", "", 0x2341, 0x0043},  // no serial number, no by-id link
  };
  system.links = {
      {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "/dev/ttyUSB0"}};
  const auto choices = ListSerialDevices(system);
  // Four devices go in and three come out, adapters first and the built-in port last, although the
  // source lists ttyS0 first.
  ASSERT_EQ(choices.size(), 3u);
  // The link that points to /dev/ttyUSB0 replaces that path, in the label as well.
  EXPECT_EQ(choices[0].path, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  EXPECT_EQ(choices[0].label,
            "FTDI FT232R USB UART (A50285BI) \u2014 "
            "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  EXPECT_EQ(choices[1].path, "/dev/ttyACM0");
  // An empty maker or serial number leaves no stray blank or empty brackets, and without a link
  // the plain path is used.
  EXPECT_EQ(choices[1].label, "Timing gate \u2014 /dev/ttyACM0");
  EXPECT_EQ(choices[2].path, "/dev/ttyS0");
  EXPECT_EQ(choices[2].label, "Built-in serial port \u2014 /dev/ttyS0");
}

}  // namespace
}  // namespace corvalen
