// What a narrow port label keeps of a device's path: the part that tells one adapter from
// another, not the start every adapter's name shares.
#include <gtest/gtest.h>

#include "core/DeviceShortName.h"

namespace corvalen {
namespace {

TEST(DeviceShortName, KeepsWhatTellsAdaptersApart) {
  const struct {
    const char* path;
    const char* shown;
  } cases[] = {
      {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
       "FTDI_FT232R_USB_UART_A50285BI"},
      {"/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0",
       "Prolific_Technology_Inc._USB-Serial_Controller_D"},
      // The second port of a two-port adapter keeps its interface: it is all that differs.
      {"/dev/serial/by-id/usb-FTDI_Dual_RS232-HS-if01-port0", "FTDI_Dual_RS232-HS-if01-port0"},
      {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", "0:2:1.0"},
      {"/dev/serial/by-path/platform-3f980000.usb-usb-0:1.3:1.0-port0", "0:1.3:1.0"},
      {"/dev/ttyUSB0", "ttyUSB0"},
      {"/tmp/pts-link", "pts-link"},
      {"COM1", "COM1"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DeviceShortName(c.path), c.shown) << c.path;
}

}  // namespace
}  // namespace corvalen
