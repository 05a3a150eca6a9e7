#pragma once
// Bytes that the driver holds but the serial library was never told of. Qt's Windows port waits
// for a "byte received" event before it reads; a driver that raises none for bytes that come
// after the wait began (Wine's COM ports on a pseudo-terminal or on a serial device without a
// UART behind it) leaves them unread for ever. Elsewhere the library watches the descriptor
// itself and nothing is missed.

class QSerialPort;

namespace vx16t {

// When the driver holds bytes, ends the library's pending wait for them, so that its next wait
// or event-loop turn reads them. Never blocks; does nothing where no byte can be missed.
void wakeStalledRead(QSerialPort& port);

// How often a wait for bytes wakes the library in this way, in milliseconds; 0 where it need not.
int stalledReadCheckMs();

} // namespace vx16t
