/*
 * Answers false for every path, so no device counts as a pseudo-terminal.
 */
#include "pty.h"

namespace vx16t {

bool isPseudoTerminal(const QString&)
{
    return false;
}

} // namespace vx16t
