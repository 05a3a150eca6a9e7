// Fuzz target over the two entry points that take outside bytes: the frame text reader and the
// reply decoder (with the reception verdict around it). The first byte picks the kind.

#include "catalogue.h"
#include "decoder.h"
#include "exchange.h"
#include "frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx16t;
    if (size == 0)
        return 0;
    const std::int32_t kind = static_cast<std::int8_t>(data[0]);
    const ByteView rest(data + 1, size - 1);

    // Text reader: whatever it accepts must print back as the same bytes.
    const std::string text(reinterpret_cast<const char*>(rest.data()), rest.size());
    if (const auto bytes = GetByteArrForHexString(text, " ")) {
        const auto again = GetByteArrForHexString(GetHEXString(*bytes), " ");
        if (!again || *again != *bytes)
            std::abort();
    }
    (void)ReadWholeNumber(text);
    (void)ReadTenths(text);

    // Decoder: never fails, and every selection lies within its list.
    const Reception reception = JudgeReception(rest, kind);
    for (const FieldUpdate& u : DecodeReply(rest, kind).updates) {
        if (IsList(u.field) && (u.selection < 0 || u.selection >= ListSize(u.field)))
            std::abort();
    }
    (void)reception;
    return 0;
}
