#pragma once
// The C name the network module (vx16t-net) answers to, shared by the module and the program that
// loads it. The number in the name changes with its type, so that a module of another build is
// refused rather than called wrongly.

#include "serial/linetransport.h"

namespace vx16t {

// OpenNetworkTransport (networktransport.h) inside the module: `opened` takes the result.
using NetworkOpenEntry = void (*)(const QString* device, LineTransport::Opened* opened);

inline constexpr const char* kNetworkOpenEntry = "vx16t_net_open_1";

} // namespace vx16t
