#pragma once
// The line-setting tables: line rates and their library codes, and the codes of parity, data bits
// and stop bits whose OR is the library's mode word. Each name list and its code list are
// parallel, index by index. Empty until InitLineTables has run.

#include <QString>
#include <array>
#include <cstdint>

namespace vx16t::Global {

inline constexpr std::size_t kBaudRateCount = 20;
inline constexpr std::size_t kParityCount = 5;
inline constexpr std::size_t kDataBitsCount = 4;
inline constexpr std::size_t kStopBitsCount = 2;

extern std::array<QString, kBaudRateCount> BaudRateList; // rates as decimal text, "50".."921600"
extern std::array<std::int16_t, kBaudRateCount> BaudCodeList;
extern std::array<QString, kParityCount> ParityNameList; // "None" "Even" "Odd" "Mark" "Space"
extern std::array<std::int16_t, kParityCount> ParityCodeList;
extern std::array<QString, kDataBitsCount> DataBitsNameList; // "5".."8"
extern std::array<std::int16_t, kDataBitsCount> DataBitsCodeList;
extern std::array<QString, kStopBitsCount> StopBitsNameList; // "1" "2"
extern std::array<std::int16_t, kStopBitsCount> StopBitsCodeList;

extern bool TablesReady; // false until InitLineTables has filled the tables

// Fills the eight tables and sets TablesReady; does nothing once they are filled.
void InitLineTables();
// The library code of a line rate in bits per second; -1 when the rate table lacks it.
std::int32_t LookupBaudCode(std::int32_t rate);
// The line rate in bits per second of a library code; -1 for an unknown code.
std::int32_t BaudRateOfCode(std::int32_t code);

} // namespace vx16t::Global
