#include "bussearch.h"

#include "catalogue.h"
#include "exchange.h"
#include "modbus.h"
#include "registers.h"
#include "rtu.h"

#include <algorithm>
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

SearchReply JudgeSearchReply(ByteView request, ByteView received)
{
    if (received.empty())
        return {};
    const std::size_t expected = ReplyLengthSoFar(request, received);
    if (received.size() != expected)
        return {SearchAnswer::Collision};
    const ReplyCheck check = CheckReply(request, received);
    switch (check.fault) {
    case ReplyFault::None:
        return {SearchAnswer::Module,
                check.registers.empty() ? std::uint16_t{0} : check.registers.front()};
    case ReplyFault::Exception:
        // A gateway's own exceptions say that no module answered it.
        if (check.exceptionCode ==
                static_cast<std::uint8_t>(ModbusException::GatewayPathUnavailable) ||
            check.exceptionCode ==
                static_cast<std::uint8_t>(ModbusException::GatewayTargetFailedToRespond))
            return {};
        return {SearchAnswer::Exception, 0, check.exceptionCode};
    default:
        return {SearchAnswer::Collision};
    }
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
