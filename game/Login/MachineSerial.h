#pragma once
// The machine serial and the machine identifier the hall's logon carries: the serial is the
// device identifier (Native::getDeviceIdentifier), and the identifier is built from it. The
// serial authorises a password reset from this device, so neither it nor the identifier's
// text form is ever logged.
//
// Main thread only.

#include <string>

#include "game/Net/MachineId.h"

// The device identifier text; empty when the device has none.
std::string getMachineSerial();

// A filled identifier of kind 1 from the machine serial.
tagMachineID buildMachineID();
