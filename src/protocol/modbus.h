#pragma once
// The words of Modbus RTU that every layer speaks: function codes, exception codes and their
// names and the CRC append; the line's timing at a rate is in linetiming.h. One definition each;
// no Qt.

#include "protocol/frame.h"
#include "protocol/linetiming.h"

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

} // namespace vx16t
