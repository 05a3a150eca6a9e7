// Fuzz target over the entry points that take outside bytes: the frame text reader, the reply
// decoder (with the reception verdict around it), the bus search's judge of a reception and the
// Modbus TCP stream cutter. The first byte picks the kind.

#include "protocol/bussearch.h"
#include "protocol/catalogue.h"
#include "protocol/decoder.h"
#include "protocol/exchange.h"
#include "protocol/frame.h"
#include "protocol/mbap.h"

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

    // Bus search: a Module or Exception answer only for the station asked; value and code
    // otherwise 0.
    const std::uint8_t station = static_cast<std::uint8_t>(1 + (data[0] % kLastSearchStation));
    const SearchReply judged = JudgeSearchReply(IdentifierRequest(station), rest, kind >= 0);
    const bool answered =
        judged.answer == SearchAnswer::Module || judged.answer == SearchAnswer::Exception;
    if (!answered && (judged.value != 0 || judged.exceptionCode != 0))
        std::abort();

    // Modbus TCP: each cut takes bytes or stops; a header found lies within the bytes.
    Bytes stream(rest.begin(), rest.end());
    MbapAdu adu;
    for (MbapCut cut = CutMbapAdu(stream, adu); cut == MbapCut::Frame;
         cut = CutMbapAdu(stream, adu)) {
        if (adu.pdu.empty() || adu.pdu.size() > kMaxPduLength)
            std::abort();
    }
    if (FindMbapHeader(rest, 0, static_cast<std::uint16_t>(kind)) > rest.size())
        std::abort();
    return 0;
}
