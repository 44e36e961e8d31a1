/*
 * Turns the platform's device identifier into a serial string, and fills a machine identifier from
 * that serial.
 */
#include "game/Login/MachineSerial.h"

#include "game/Login/Native.h"

std::string getMachineSerial() {
    const char* identifier = Native::getDeviceIdentifier();
    // A null identifier becomes empty text, so the string is never built from a null pointer.
    return identifier ? identifier : "";
}

tagMachineID buildMachineID() {
    tagMachineID id;
    buildMachineId(getMachineSerial().c_str(), &id);
    return id;
}
