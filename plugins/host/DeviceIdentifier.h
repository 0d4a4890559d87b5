#pragma once

#include <string>

namespace host {

// The device identifier kept in the writable path under `fileName`: read
// when a valid one is there, else made (32 random hex digits) and saved.
// A write failure is logged and the new identifier still returned.
std::string loadOrCreateDeviceIdentifier(const std::string& fileName);

} // namespace host
