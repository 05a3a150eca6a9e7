#include "serialwake.h"

#include <QSerialPort>

#include <windows.h>

namespace vx16t {

void wakeStalledRead(QSerialPort& port)
{
    const auto handle = static_cast<HANDLE>(port.handle());
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return;
    COMSTAT status{};
    DWORD errors = 0;
    if (!::ClearCommError(handle, &errors, &status) || status.cbInQue == 0)
        return;
    // Setting the mask anew completes the pending WaitCommEvent; the library then starts its
    // read (and arms the wait again after it).
    ::SetCommMask(handle, EV_RXCHAR);
}

// A tenth of the shortest reply time-out the tool uses (100 ms).
int stalledReadCheckMs()
{
    return 10;
}

} // namespace vx16t
