/*
 * Turns each reply into a row of line bits, merges the rows into one line and walks that line to
 * read bytes back. A bit is one bool, true for 1 or idle, and nothing is kept between calls.
 */
#include "sim/Collision.h"

#include "protocol/modbus.h"

#include <algorithm>
#include <bit>

namespace vx16t::sim {

namespace {

// The bits a UART sends for `bytes`, after `skew` idle bits.
std::vector<bool> lineBits(const Bytes& bytes, int skew, int parityCode, int stopBits)
{
    std::vector<bool> bits(static_cast<std::size_t>(skew), true);
    for (const std::uint8_t byte : bytes) {
        bits.push_back(false);
        for (int i = 0; i < 8; ++i)
            bits.push_back(((byte >> i) & 1) != 0);
        if (parityCode != 0) {
            const bool odd = (std::popcount(byte) & 1) != 0;
            // Example: 0x03 has two ones, so odd parity adds a 1 to make three, and even parity
            // adds a 0.
            bits.push_back(parityCode == 1 ? !odd : odd); // odd parity: the ones are odd in all
        }
        bits.insert(bits.end(), static_cast<std::size_t>(stopBits), true);
    }
    return bits;
}

} // namespace

Bytes CollidedBytes(const std::vector<Bytes>& replies, int parityCode, int stopCode)
{
    if (replies.size() <= 1)
        return replies.empty() ? Bytes{} : replies.front();
    const int stopBits = stopCode == 0 ? 1 : 2;
    std::vector<bool> line;
    for (std::size_t k = 0; k < replies.size(); ++k) {
        const auto bits =
            lineBits(replies[k], static_cast<int>(k) * kCollisionSkewBits, parityCode, stopBits);
        // Padding with 1 leaves the AND unchanged, so a longer reply comes through intact after
        // the shorter ones end.
        if (bits.size() > line.size())
            line.resize(bits.size(), true);
        for (std::size_t i = 0; i < bits.size(); ++i)
            line[i] = line[i] && bits[i];
    }
    // Past the end the line is idle.
    auto at = [&line](std::size_t i) {
        return i >= line.size() || line[i];
    };
    // Counted from the start bit: one start and eight data bits, then parity if present, which is
    // stepped over unread.
    const std::size_t stopOffset = 9 + (parityCode != 0 ? 1 : 0);
    Bytes read;
    std::size_t i = 0;
    while (i < line.size()) {
        if (at(i)) {
            ++i;
            continue;
        }
        std::uint8_t byte = 0;
        for (int b = 0; b < 8; ++b)
            if (at(i + 1 + static_cast<std::size_t>(b)))
                byte = static_cast<std::uint8_t>(byte | (1u << b));
        const std::size_t stop = i + stopOffset;
        const bool framingError = !at(stop);
        read.push_back(byte);
        // Only the first stop bit is sampled; a second one reads as idle and is skipped by the
        // search.
        i = stop + 1;
        if (framingError)
            while (i < line.size() && !at(i))
                ++i;
    }
    return read;
}

} // namespace vx16t::sim
