/*
 * Turns a Modbus reply frame into field updates, and raw register values into display text.
 * DecodeReply uses the kind code stored with the request to find a table entry, which names the
 * first field, how many fields follow and how their bytes are read. It returns texts, list
 * selections or an exception code and leaves applying them to the caller. ValueText works
 * separately from frames, on one register value at a time. Both share the helpers that format
 * tenths.
 */
#include "protocol/decoder.h"

#include "protocol/modbus.h"
#include "protocol/registers.h"
#include "protocol/texts.h"

#include <algorithm>

namespace vx16t {

namespace {

// Where a kind's reply goes. Single kinds read register 0 of the reply (r[3], r[4]); block kinds
// read registers 0..7 into eight consecutive fields.
enum class Step : std::uint8_t { Temperature, Offset, Unsigned, Selection, SelectionLowByte };

// One row per kind that has something to decode. With count 8 the fields are first and the seven
// enumerators after it, so those Field values must stay consecutive and in channel order.
struct KindEntry {
    std::int32_t kind;
    Step step;
    Field first;
    int count;
};

// clang-format off
constexpr KindEntry kKinds[] = {
    {2,  Step::Temperature, Field::CH1, 1}, {3,  Step::Temperature, Field::CH2, 1},
    {4,  Step::Temperature, Field::CH3, 1}, {5,  Step::Temperature, Field::CH4, 1},
    {11, Step::Temperature, Field::CH5, 1}, {12, Step::Temperature, Field::CH6, 1},
    {13, Step::Temperature, Field::CH7, 1}, {14, Step::Temperature, Field::CH8, 1},
    {6,  Step::Temperature, Field::CH1, 8},
    {8,  Step::Temperature, Field::NtcTemp, 1},
    {31, Step::Offset, Field::just1, 1}, {32, Step::Offset, Field::just2, 1},
    {33, Step::Offset, Field::just3, 1}, {34, Step::Offset, Field::just4, 1},
    {35, Step::Offset, Field::just5, 1}, {36, Step::Offset, Field::just6, 1},
    {37, Step::Offset, Field::just7, 1}, {38, Step::Offset, Field::just8, 1},
    {39, Step::Offset, Field::just1, 8},
    {9,  Step::Unsigned, Field::fhGPRSaddr, 1},
    {15, Step::Unsigned, Field::random_ID, 1},
    {10, Step::SelectionLowByte, Field::bt, 1},
    {50, Step::SelectionLowByte, Field::usart_stop, 1},
    {51, Step::SelectionLowByte, Field::usart_PS, 1},
    {20, Step::Selection, Field::Array_type_CH1, 1}, {21, Step::Selection, Field::Array_type_CH2, 1},
    {22, Step::Selection, Field::Array_type_CH3, 1}, {23, Step::Selection, Field::Array_type_CH4, 1},
    {24, Step::Selection, Field::Array_type_CH5, 1}, {25, Step::Selection, Field::Array_type_CH6, 1},
    {26, Step::Selection, Field::Array_type_CH7, 1}, {27, Step::Selection, Field::Array_type_CH8, 1},
    // The block read of the types uses only the low byte of each register.
    {28, Step::SelectionLowByte, Field::Array_type_CH1, 8},
};
// clang-format on

const KindEntry* findKind(std::int32_t kind)
{
    // Kinds without a row, such as 0 for writes, give null, and DecodeReply then makes no update.
    for (const KindEntry& entry : kKinds) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

// The detour through float loses nothing, since a float holds every 16-bit integer exactly.
int signedValue(std::uint8_t high, std::uint8_t low)
{
    float value = 0;
    byte_to_Integer(value, high, low);
    return static_cast<int>(value);
}

// A code beyond the list only sets the flag and leaves its field without an update; in a block
// read the other fields are still filled.
void addSelection(DecodedReply& reply, Field field, int entry)
{
    if (entry >= 0 && entry < ListSize(field))
        reply.updates.push_back({field, {}, entry});
    else
        reply.codeOutsideList = true;
}

} // namespace

// Reads two bytes as a signed 16-bit value, high byte first: FF FB is 65531, and less 65536 that
// is -5.
void byte_to_Integer(float& Nums, std::uint8_t high, std::uint8_t low)
{
    int v = high * 256 + low;
    if (v > 32767)
        v -= 65536;
    Nums = static_cast<float>(v);
}

// Formats tenths and drops a zero decimal: 253 gives "25.3" and 250 gives "25". The sign is
// written on its own because -5 / 10 is 0, and "-0.5" would otherwise lose its minus.
std::string TenthsText(int v)
{
    std::string text;
    if (v < 0)
        text.push_back('-');
    const long magnitude = v < 0 ? -static_cast<long>(v) : v;
    text += std::to_string(magnitude / 10);
    if (magnitude % 10 != 0) {
        text.push_back('.');
        text.push_back(static_cast<char>('0' + magnitude % 10));
    }
    return text;
}

// Keeps the decimal in every case, so 250 gives "25.0".
std::string OneDecimalText(int v)
{
    const std::string text = TenthsText(v);
    return text.find('.') == std::string::npos ? text + ".0" : text;
}

std::optional<std::string> StopBitsText(std::uint16_t code)
{
    if (code >= kStopCodeEntries.size())
        return std::nullopt;
    std::string bits(kStopCodeEntries[code]);
    // Shortens an entry such as "1.0" to "1" and leaves "1.5" alone. The size test keeps an entry
    // of just ".0" from becoming empty.
    if (bits.size() > 2 && bits.compare(bits.size() - 2, 2, ".0") == 0)
        bits.resize(bits.size() - 2);
    return bits;
}

std::optional<std::string> ValueText(ValueKind kind, std::uint16_t raw)
{
    // Temperatures and tenths use this signed reading, while plain numbers and codes use raw, so
    // 65531 is -0.5 in tenths but "65531" as Unsigned.
    const int value = static_cast<std::int16_t>(raw);
    const auto entry = [raw](const auto& entries) -> std::optional<std::string> {
        if (raw >= entries.size())
            return std::nullopt;
        return std::string(entries[raw]);
    };
    switch (kind) {
    case ValueKind::Temperature:
        // No reading yields no value here, whereas TemperatureText gives an error word for the
        // same number.
        if (value == kNoReading)
            return std::nullopt;
        return OneDecimalText(value);
    case ValueKind::Tenths:
        return OneDecimalText(value);
    case ValueKind::Unsigned:
        return std::to_string(raw);
    case ValueKind::BaudCode:
        // An entry whose rate is not positive counts as having no baud rate, the same as a code
        // past the table's end.
        if (raw >= kBaudCodeEntries.size() || kBaudCodeEntries[raw].rate <= 0)
            return std::nullopt;
        return std::to_string(kBaudCodeEntries[raw].rate);
    case ValueKind::StopCode:
        return StopBitsText(raw);
    case ValueKind::ParityCode:
        return entry(kParityCodeEntries);
    case ValueKind::TypeCode:
        return entry(kTypeEntries);
    }
    return std::nullopt;
}

std::string TemperatureText(int v)
{
    return v == kNoReading ? std::string(VX16T_TRANSLATE_NOOP("protocol", "错误")) : TenthsText(v);
}

DecodedReply DecodeReply(ByteView frame, std::int32_t kind)
{
    DecodedReply reply;
    // Checked before the kind, so an exception is also reported for writes, which have no table
    // row. The code itself is taken only if the frame is long enough to hold it.
    if (frame.size() >= 2 && IsExceptionFunction(frame[1])) {
        if (frame.size() >= 3)
            reply.exceptionCode = frame[2];
        return reply;
    }
    const KindEntry* entry = findKind(kind);
    if (entry == nullptr)
        return reply;
    // Every decoded kind is a read; an answer with another function code carries no registers.
    if (frame.size() < 2 || frame[1] != kFunctionReadHolding)
        return reply;

    // The register bytes end where the byte count says, and never reach into the CRC: a reply
    // that ends early fills only the fields whose bytes it carries.
    const std::size_t dataEnd =
        frame.size() < 5 ? 0 : std::min(frame.size() - 2, std::size_t{3} + frame[2]);
    // A single read has 7 bytes: station, function, byte count 2, two data bytes and two CRC
    // bytes. dataEnd is then min(5, 5) = 5, so index 4 is the last usable byte. A block of eight
    // has 21 bytes and dataEnd 19.
    for (int i = 0; i < entry->count; ++i) {
        const std::size_t high = 3 + 2 * static_cast<std::size_t>(i);
        const std::size_t low = high + 1;
        // Needs both bytes of a register, so half a register is never decoded. Later registers lie
        // further on, so the loop can stop.
        if (low >= dataEnd)
            break;
        const Field field = static_cast<Field>(index(entry->first) + static_cast<std::size_t>(i));
        switch (entry->step) {
        case Step::Temperature:
            reply.updates.push_back(
                {field, TemperatureText(signedValue(frame[high], frame[low])), -1});
            break;
        case Step::Offset:
            reply.updates.push_back({field, TenthsText(signedValue(frame[high], frame[low])), -1});
            break;
        case Step::Unsigned:
            reply.updates.push_back({field, std::to_string(frame[high] * 256 + frame[low]), -1});
            break;
        case Step::Selection:
            // Uses the full 16 bits: 01 02 is code 258 here, while SelectionLowByte would take it
            // as 2.
            addSelection(reply, field, frame[high] * 256 + frame[low]);
            break;
        case Step::SelectionLowByte:
            addSelection(reply, field, frame[low]);
            break;
        }
    }
    return reply;
}

} // namespace vx16t
