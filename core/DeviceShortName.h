#pragma once

#include <string>

namespace corvalen {

// A serial device's path cut to what tells it from the others, for a label too narrow for the
// whole path: "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" gives
// "FTDI_FT232R_USB_UART_A50285BI" (maker, model and serial number), a by-path name the USB port
// it is plugged into ("0:2:1.0"), anything else its file name. What every adapter's name shares
// ("/dev/serial/by-id/", "usb-", the first interface's "-if00-port0") goes first, so that two
// adapters of one model still differ in what is left, even when that is shortened further.
std::string DeviceShortName(const std::string& path);

}  // namespace corvalen
