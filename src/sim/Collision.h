#pragma once
// What a receiver reads when several modules answer at once on one RS-485 line.
//
// Each reply goes out bit by bit as its UART sends it: the idle line is 1, each character a start
// bit 0, eight data bits low bit first, a parity bit when there is parity, one or two stop bits 1.
// Two modules never start in the same bit (their turnaround differs), so the k-th reply starts
// kCollisionSkewBits * k bits after the first. While drivers fight, the line is taken as 0 when
// any of them sends 0 (a wired AND; on RS-485 the level is undefined, and any fixed rule garbles
// alike, but this one keeps the start bits, so the receiver goes on finding characters as it does
// on a real bus). A UART reads that line: a 0 after idle starts a character, the eight data bits
// are sampled, and a stop bit read as 0 is a framing error: the byte sampled is still passed on
// (as Linux does unless INPCK is set), and the receiver waits for the line to return to 1 before
// it looks for the next start bit.
// The bytes that overlapped come out garbled, and with them the CRC: also when the replies are
// identical, as two modules at one station reading the same register give.

#include "protocol/frame.h"

#include <vector>

namespace vx16t::sim {

// A third of a character: 312 us at 9600 baud, within what two modules' turnaround differs by.
inline constexpr int kCollisionSkewBits = 3;

// The bytes a receiver reads from `replies` sent at once, in the order they start; the reply
// itself for one, nothing for none. parityCode and stopCode as the module's lists (0 none, 1 odd,
// 2 even; 0 one stop bit, 1 and 2 taken as two).
Bytes CollidedBytes(const std::vector<Bytes>& replies, int parityCode, int stopCode);

} // namespace vx16t::sim
