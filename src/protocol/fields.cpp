/*
 * Maps the working fields to their names and list sizes. The name table is indexed by the enum's
 * value, so its order has to follow Field exactly; a missing name would still compile, shift the
 * later ones and leave an empty entry at the end.
 */
#include "protocol/fields.h"

#include "protocol/registers.h"

namespace vx16t {

namespace {
// clang-format off
constexpr std::array<std::string_view, kFieldCount> kFieldNames{
    "Slaveaddr", "fhGPRSaddr", "random_ID", "NtcTemp",
    "CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8",
    "just1", "just2", "just3", "just4", "just5", "just6", "just7", "just8",
    "bt", "usart_stop", "usart_PS",
    "Array_type_CH1", "Array_type_CH2", "Array_type_CH3", "Array_type_CH4",
    "Array_type_CH5", "Array_type_CH6", "Array_type_CH7", "Array_type_CH8",
};
// clang-format on
} // namespace

std::string_view FieldName(Field f)
{
    return kFieldNames[index(f)];
}

std::optional<Field> FieldFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (kFieldNames[i] == name)
            return static_cast<Field>(i);
    }
    return std::nullopt;
}

int ListSize(Field f)
{
    switch (f) {
    case Field::bt:
        return static_cast<int>(kBaudCodeEntries.size());
    case Field::usart_stop:
        return static_cast<int>(kStopCodeEntries.size());
    case Field::usart_PS:
        return static_cast<int>(kParityCodeEntries.size());
    default:
        // The channel type lists close the enum, so one comparison covers all eight and leaves 0
        // for the text boxes.
        return f >= Field::Array_type_CH1 ? static_cast<int>(kTypeEntries.size()) : 0;
    }
}

} // namespace vx16t
