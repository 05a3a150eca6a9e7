#include "serialwake.h"

namespace vx16t {

// The library reads whatever the descriptor holds whenever it is asked: nothing to wake.
void wakeStalledRead(QSerialPort&) {}

int stalledReadCheckMs()
{
    return 0;
}

} // namespace vx16t
