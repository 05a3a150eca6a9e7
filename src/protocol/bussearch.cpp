#include "protocol/bussearch.h"

#include "protocol/catalogue.h"
#include "protocol/exchange.h"
#include "protocol/modbus.h"
#include "protocol/registers.h"
#include "protocol/rtu.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

namespace vx16t {

namespace {

// The catalogue's one-register read of `firstRegister`, addressed to `station` (1..247).
Bytes singleRead(std::uint16_t firstRegister, std::uint8_t station)
{
    return FrameToStation(*FindOperation(kFunctionReadHolding, firstRegister, 1), {}, station)
        .value();
}

// A one-register read's reply: station, function, byte count, two bytes, CRC.
constexpr std::size_t kSingleReadReplyBytes = 7;
constexpr std::size_t kSingleReadRequestBytes = 8;

std::optional<int> readNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

Bytes IdentifierRequest(std::uint8_t station)
{
    return singleRead(reg::kRandomId, station);
}

Bytes FirstTemperatureRequest(std::uint8_t station)
{
    return singleRead(reg::kTempFirst, station);
}

std::chrono::microseconds SearchReplyTimeout(std::int32_t baud, std::chrono::microseconds margin)
{
    const auto onTheLine =
        CharacterTime(baud) * static_cast<int>(kSingleReadRequestBytes + kSingleReadReplyBytes);
    return onTheLine + InterFrameSilence(baud) + margin;
}

std::chrono::milliseconds ShortestSearchTimeout(Carrier carrier, std::int32_t baud)
{
    if (carrier == Carrier::Network)
        return std::chrono::milliseconds{1};
    const std::int64_t wire =
        MinimumExchangeMicros(kSingleReadRequestBytes, kSingleReadReplyBytes, baud);
    return std::chrono::milliseconds{std::max<std::int64_t>(1, (wire + 999) / 1000)};
}

std::chrono::microseconds SearchDuration(std::size_t stations, std::int32_t baud,
                                         std::chrono::microseconds timeout, Carrier carrier)
{
    return (timeout + SilenceBeforeWrite(carrier, baud)) * static_cast<std::int64_t>(stations);
}

namespace {

// A gateway's own exceptions say that no module answered it.
bool gatewayFound(std::uint8_t exceptionCode)
{
    return exceptionCode == static_cast<std::uint8_t>(ModbusException::GatewayPathUnavailable) ||
           exceptionCode ==
               static_cast<std::uint8_t>(ModbusException::GatewayTargetFailedToRespond);
}

// The well-formed reply to a one-register read that starts `bytes`, from any station: its length
// (7, or 5 for an exception) when the CRC, the function and the byte count are right; else 0.
std::size_t wholeReplyAt(std::uint8_t function, ByteView bytes)
{
    if (bytes.size() < 2)
        return 0;
    const bool exception = bytes[1] == ExceptionFunction(function);
    const std::size_t length = exception ? kExceptionReplyLength : kSingleReadReplyBytes;
    if (bytes.size() < length || (!exception && (bytes[1] != function || bytes[2] != 2)))
        return 0;
    return CheckCRC(bytes.first(length), FrameCount(bytes.first(length))) ? length : 0;
}

// Whether `bytes`, shorter than a reply, are the start of a reply to `request` as it would be
// sent: station, function, byte count, in order as far as they go.
bool beginsAsReplyTo(ByteView request, ByteView bytes)
{
    const std::array<std::uint8_t, 3> header{request[0], request[1], 2};
    const std::size_t n = std::min(bytes.size(), header.size());
    return std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n),
                      header.begin());
}

// What bytes outside every well-formed reply are. One reply's length with the asked station's
// header is that module's reply with a spoilt CRC; the start of its reply, cut short, or bytes
// that do not name the station asked are noise. Bytes that name the station asked but are no
// reply of its length are two senders: replies that overlap on the line lose and garble
// characters (framing errors), so the station byte survives and the rest does not add up.
SearchAnswer damageName(ByteView request, ByteView damaged)
{
    if (damaged.front() != request[0])
        return SearchAnswer::Noise;
    if (damaged.size() == kSingleReadReplyBytes && beginsAsReplyTo(request, damaged))
        return SearchAnswer::BadCrc;
    if (damaged.size() == kExceptionReplyLength && damaged[1] == ExceptionFunction(request[1]))
        return SearchAnswer::BadCrc;
    if (damaged.size() < kSingleReadReplyBytes && beginsAsReplyTo(request, damaged))
        return SearchAnswer::Noise;
    return SearchAnswer::Collision;
}

} // namespace

SearchReply JudgeSearchReply(ByteView request, ByteView received, bool quietAfter)
{
    SearchReply judged;
    int own = 0;
    Bytes damaged; // bytes in no well-formed reply
    for (std::size_t at = 0; at < received.size();) {
        const ByteView rest = received.subspan(at);
        const std::size_t length = wholeReplyAt(request[1], rest);
        if (length == 0) {
            // Not a reply here: the tail of an earlier one or garble; look for one further on.
            damaged.push_back(rest[0]);
            ++at;
            continue;
        }
        at += length;
        const bool exception = length == kExceptionReplyLength;
        if (exception && gatewayFound(rest[2]))
            continue;
        const std::uint16_t value =
            exception ? std::uint16_t{0} : static_cast<std::uint16_t>(rest[3] << 8 | rest[4]);
        if (rest[0] != request[0]) {
            judged.others.push_back(
                {rest[0], exception, exception ? std::uint16_t{rest[2]} : value});
            continue;
        }
        ++own;
        judged.answer = exception ? SearchAnswer::Exception : SearchAnswer::Module;
        judged.value = value;
        judged.exceptionCode = exception ? rest[2] : std::uint8_t{0};
    }
    if (!quietAfter) {
        judged.answer = SearchAnswer::Flood;
    } else if (own > 1) {
        judged.answer = SearchAnswer::Collision; // one module sends one reply, then is quiet
    } else if (!damaged.empty()) {
        const SearchAnswer damage = damageName(request, damaged);
        // A whole reply of the station asked stands beside a stray byte or a cut tail; beside a
        // second sender's bytes it is one of two.
        if (own == 0 || damage == SearchAnswer::Collision || damage == SearchAnswer::BadCrc)
            judged.answer = own == 0 ? damage : SearchAnswer::Collision;
    }
    if (judged.answer != SearchAnswer::Module && judged.answer != SearchAnswer::Exception) {
        judged.value = 0;
        judged.exceptionCode = 0;
    }
    return judged;
}

std::vector<std::int32_t> ModuleRates()
{
    std::vector<std::int32_t> rates;
    for (std::size_t code = 0; code < kBaudCodeEntries.size(); ++code) {
        if (kBaudCodeEntries[code].rate > 0 && static_cast<int>(code) != kBaudCode43000)
            rates.push_back(kBaudCodeEntries[code].rate);
    }
    return rates;
}

std::optional<std::vector<std::uint8_t>> ParseStationList(std::string_view text)
{
    std::set<std::uint8_t> stations;
    while (true) {
        const auto comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        const auto dash = piece.find('-');
        const auto first = readNumber(piece.substr(0, dash));
        const auto last =
            dash == std::string_view::npos ? first : readNumber(piece.substr(dash + 1));
        if (!first || !last || *first < kFirstSearchStation || *last > kLastSearchStation ||
            *last < *first)
            return std::nullopt;
        for (int s = *first; s <= *last; ++s)
            stations.insert(static_cast<std::uint8_t>(s));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return std::vector<std::uint8_t>(stations.begin(), stations.end());
}

} // namespace vx16t
