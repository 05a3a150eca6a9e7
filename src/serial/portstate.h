#pragma once
// What a port's probe found, or why it was not probed: the probe (portprobe.h) gives it and the
// port list (portlist.h) shows it.

namespace vx16t {

enum class PortState {
    Free,         // opens now
    Busy,         // another program holds it (exclusive open, lock file or flock)
    NoPermission, // this user may not open it (EACCES)
    Failed,       // exists but does not open for another reason (error says which)
    Network,      // a gateway (tcp://, mbtcp://): not probed, as connecting may take seconds
};

} // namespace vx16t
