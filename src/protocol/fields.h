#pragma once
// The main window's working fields, named by their control names. The protocol core reads a
// request's inputs from them and writes a reply's results into them, without knowing any widget.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx16t {

// clang-format off
enum class Field : std::uint8_t {
    // text boxes
    Slaveaddr, fhGPRSaddr, random_ID, NtcTemp,
    CH1, CH2, CH3, CH4, CH5, CH6, CH7, CH8,
    just1, just2, just3, just4, just5, just6, just7, just8,
    // lists: the selected entry index is the value, -1 for none
    bt, usart_stop, usart_PS,
    Array_type_CH1, Array_type_CH2, Array_type_CH3, Array_type_CH4,
    Array_type_CH5, Array_type_CH6, Array_type_CH7, Array_type_CH8,
};
// clang-format on
inline constexpr std::size_t kFieldCount = static_cast<std::size_t>(Field::Array_type_CH8) + 1;

inline constexpr std::size_t index(Field f)
{
    return static_cast<std::size_t>(f);
}

// The control name, as the window's object names and messages use it.
std::string_view FieldName(Field f);
std::optional<Field> FieldFromName(std::string_view name);

inline constexpr bool IsList(Field f)
{
    return f >= Field::bt;
}

// Entry count of a list field, 0 for a text box.
int ListSize(Field f);

// Channel fields, CH1 first: channel i (0-based) of each group.
inline constexpr Field TempField(int i)
{
    return static_cast<Field>(index(Field::CH1) + static_cast<std::size_t>(i));
}
inline constexpr Field OffsetField(int i)
{
    return static_cast<Field>(index(Field::just1) + static_cast<std::size_t>(i));
}
inline constexpr Field TypeField(int i)
{
    return static_cast<Field>(index(Field::Array_type_CH1) + static_cast<std::size_t>(i));
}

// A snapshot of what the fields hold: text for text boxes, selected index for lists.
struct FieldValues {
    std::array<std::string, kFieldCount> texts{};
    std::array<int, kFieldCount> selections = [] {
        std::array<int, kFieldCount> s{};
        s.fill(-1);
        return s;
    }();

    const std::string& text(Field f) const { return texts[index(f)]; }
    void setText(Field f, std::string t) { texts[index(f)] = std::move(t); }
    int selection(Field f) const { return selections[index(f)]; }
    void select(Field f, int i) { selections[index(f)] = i; }
};

} // namespace vx16t
