/*
 * Turns line rates into library codes and back, and holds the line settings as parallel name and
 * code arrays. InitLineTables copies the constant tables into them once. Both lookups call it
 * first and then search linearly; code that reads the arrays directly must have called it before.
 */
#include "serial/Global.h"

namespace vx16t::Global {

std::array<QString, kBaudRateCount> BaudRateList;
std::array<std::int16_t, kBaudRateCount> BaudCodeList{};
std::array<QString, kParityCount> ParityNameList;
std::array<std::int16_t, kParityCount> ParityCodeList{};
std::array<QString, kDataBitsCount> DataBitsNameList;
std::array<std::int16_t, kDataBitsCount> DataBitsCodeList{};
std::array<QString, kStopBitsCount> StopBitsNameList;
std::array<std::int16_t, kStopBitsCount> StopBitsCodeList{};
bool TablesReady = false;

namespace {

struct Entry {
    const char* name;
    std::int16_t code;
};

// Each code here equals its index, but the lookups compare stored values and do not rely on that.
constexpr std::array<Entry, kBaudRateCount> kBaudRates{{
    {"50", 0},     {"75", 1},      {"110", 2},     {"134", 3},     {"150", 4},
    {"300", 5},    {"600", 6},     {"1200", 7},    {"1800", 8},    {"2400", 9},
    {"4800", 10},  {"7200", 11},   {"9600", 12},   {"19200", 13},  {"38400", 14},
    {"57600", 15}, {"115200", 16}, {"230400", 17}, {"460800", 18}, {"921600", 19},
}};
// Parity in bits 3..5, data bits in bits 0..1, stop bits in bit 2 of the mode word.
constexpr std::array<Entry, kParityCount> kParities{{
    {"None", 0},
    {"Even", 24},
    {"Odd", 8},
    {"Mark", 40},
    {"Space", 56},
}};
constexpr std::array<Entry, kDataBitsCount> kDataBits{{{"5", 0}, {"6", 1}, {"7", 2}, {"8", 3}}};
// The three settings use separate bits, so OR combines them: Even 24, 8 data bits 3 and 2 stop
// bits 4 give 31.
constexpr std::array<Entry, kStopBitsCount> kStopBits{{{"1", 0}, {"2", 4}}};

// All three arrays share N, so lists of different lengths do not compile.
template <std::size_t N>
void fill(const std::array<Entry, N>& entries, std::array<QString, N>& names,
          std::array<std::int16_t, N>& codes)
{
    for (std::size_t i = 0; i < N; ++i) {
        names[i] = QString::fromLatin1(entries[i].name);
        codes[i] = entries[i].code;
    }
}

} // namespace

void InitLineTables()
{
    if (TablesReady)
        return;
    fill(kBaudRates, BaudRateList, BaudCodeList);
    fill(kParities, ParityNameList, ParityCodeList);
    fill(kDataBits, DataBitsNameList, DataBitsCodeList);
    fill(kStopBits, StopBitsNameList, StopBitsCodeList);
    TablesReady = true;
}

std::int32_t LookupBaudCode(std::int32_t rate)
{
    InitLineTables(); // callers other than the port object may come first
    for (std::size_t i = 0; i < kBaudRateCount; ++i) {
        bool ok = false;
        // toInt gives 0 for text that is no number; ok, read after the call, keeps that from
        // matching a rate of 0.
        if (BaudRateList[i].toInt(&ok) == rate && ok)
            return BaudCodeList[i];
    }
    return -1;
}

std::int32_t BaudRateOfCode(std::int32_t code)
{
    InitLineTables();
    for (std::size_t i = 0; i < kBaudRateCount; ++i) {
        // Code 13, for example, matches at index 13 and gives 19200.
        if (BaudCodeList[i] == code)
            return BaudRateList[i].toInt();
    }
    return -1;
}

} // namespace vx16t::Global
