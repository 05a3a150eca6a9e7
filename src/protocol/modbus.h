#pragma once
// The words of Modbus RTU that every layer speaks: function codes, exception codes and their
// names, the CRC append, and the line's timing at a rate. One definition each; no Qt.

#include "frame.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vx16t {

// Function codes the module answers.
inline constexpr std::uint8_t kFunctionReadHolding = 0x03;
inline constexpr std::uint8_t kFunctionWriteSingle = 0x06;
inline constexpr std::uint8_t kFunctionWriteMultiple = 0x10;

// Stations: 0 reaches every module on the line (and each of them answers), 1..247 one each.
inline constexpr std::uint8_t kHighestStation = 247;

// An exception reply carries the request's function with this bit set.
inline constexpr std::uint8_t kExceptionBit = 0x80;
// Station, function | 0x80, exception code, CRC.
inline constexpr std::size_t kExceptionReplyLength = 5;

constexpr bool IsExceptionFunction(std::uint8_t function)
{
    return (function & kExceptionBit) != 0;
}
constexpr std::uint8_t ExceptionFunction(std::uint8_t function)
{
    return static_cast<std::uint8_t>(function | kExceptionBit);
}

// Exception codes as Modbus numbers them.
enum class ModbusException : std::uint8_t {
    IllegalFunction = 0x01,
    IllegalDataAddress = 0x02,
    IllegalDataValue = 0x03,
    ServerDeviceFailure = 0x04,
    Acknowledge = 0x05,
    ServerDeviceBusy = 0x06,
    MemoryParityError = 0x08,
    GatewayPathUnavailable = 0x0A,
    GatewayTargetFailedToRespond = 0x0B,
};

// The name of an exception code, for the monitor and messages ("非法功能码", ...); "未知异常"
// for a code Modbus does not define.
std::string_view ExceptionName(std::uint8_t code);

// Appends the CRC-16 of all of `frame`'s bytes, low byte first.
void AppendCrc(Bytes& frame);
// `body` followed by its CRC-16, low byte first.
Bytes WithCrc(Bytes body);

// Bits of one character on the line: start, 8 data, parity when there is one, 1 or 2 stop bits.
constexpr int BitsPerCharacter(bool parity, bool twoStopBits)
{
    return 1 + 8 + (parity ? 1 : 0) + (twoStopBits ? 2 : 1);
}
// Modbus RTU reckons its timing with 11 bits a character whatever the framing.
inline constexpr int kModbusBitsPerCharacter = 11;
// This tool's wire-time estimates use the common 8N1 framing: 10 bits a character.
inline constexpr int kPlainBitsPerCharacter = 10;

// The time one character takes at `baud`, rounded up to the microsecond; 0 for a rate of 0 or
// less. 9600 baud, 11 bits: 1145.8 us -> 1146 us.
std::chrono::microseconds CharacterTime(std::int32_t baud,
                                        int bitsPerCharacter = kModbusBitsPerCharacter);

// The silence that separates two frames: 3.5 character times (11 bits each), and a fixed
// 1750 us above 19200 baud as Modbus RTU says. 9600 baud: 3.5 * 1146 = 4010 us.
std::chrono::microseconds InterFrameSilence(std::int32_t baud);

// The time that `bytes` bytes take on the line at `baud`, 10 bits each (start, 8 data, stop), in
// microseconds; 0 for a rate of 0 or less.
std::int64_t WireTimeMicros(std::size_t bytes, std::int32_t baud);

// The least time from the start of writing a request of `requestBytes` bytes to the end of a reply
// of `replyBytes` bytes: both on the line back to back at 10 bits a byte (the shortest framing),
// in microseconds. A reply complete sooner was on its way before the request: it is stale.
// 9600 baud, 8 + 21 bytes: 29 * 10 / 9600 s = 30208 us.
std::int64_t MinimumExchangeMicros(std::size_t requestBytes, std::size_t replyBytes,
                                   std::int32_t baud);

// The scan's reply time-out for a probe of `probeBytes` bytes: 4.5 times its time on the line
// (10 bits a byte) in ms, a half to even, at least kMinScanReplyTimeoutMs. 300 baud, 8 bytes:
// 8 * 10 / 300 * 4500 = 1200 ms; 9600 baud: 37.5 -> 100 ms.
inline constexpr std::int32_t kMinScanReplyTimeoutMs = 100;
std::int32_t ScanReplyTimeoutMs(std::size_t probeBytes, std::int32_t baud);

} // namespace vx16t
