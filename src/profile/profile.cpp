/*
 * Compares what a module holds with what is wanted and brings the module over. ReadAll fetches the
 * registers into Settings, Diff and ApplyOrder turn the gap into writes, and RequestOf maps a
 * write to the catalogue request that a CatalogueLink sends. Apply drives these steps: it follows
 * the module while its line settings change, then reads it back and compares once more. One item
 * list, kItems, gives reading, comparing and writing their common order.
 */
#include "profile/profile.h"

#include "protocol/decoder.h"
#include "protocol/modbus.h"

#include <algorithm>
#include <string>

namespace vx16t::profile {

namespace {

// The position here is also the index into the six register vectors that ReadAll fills and
// FromRegisters takes apart, so a new item needs those array sizes changed as well.
constexpr std::array kItems{Item::Types,  Item::Offsets, Item::Stop,
                            Item::Parity, Item::Baud,    Item::Station};

// Types and offsets would end up at the station, so callers sort them out with isChannelItem
// first. The reference points into s and lives no longer than it.
const std::optional<int>& single(const Settings& s, Item item)
{
    switch (item) {
    case Item::Stop:
        return s.stopCode;
    case Item::Parity:
        return s.parityCode;
    case Item::Baud:
        return s.baudCode;
    case Item::Station:
    case Item::Types:
    case Item::Offsets:
        break;
    }
    return s.station;
}

const std::array<std::optional<int>, reg::kChannels>& channels(const Settings& s, Item item)
{
    return item == Item::Types ? s.types : s.offsets;
}

bool isChannelItem(Item item)
{
    return item == Item::Types || item == Item::Offsets;
}

// Only a good reply counts as heard: an exception or a damaged reply is treated like silence.
bool probe(ModuleLink& link)
{
    std::vector<std::uint16_t> values;
    return link.read(reg::kStation, 1, values) == LinkStatus::Ok;
}

// The stored settings after the writes: what the module held, with what was wanted over it.
Settings overlaid(const Settings& held, const Settings& wanted)
{
    Settings s = held;
    for (Item item : kItems) {
        if (isChannelItem(item)) {
            auto& target = item == Item::Types ? s.types : s.offsets;
            const auto& given = channels(wanted, item);
            for (int ch = 0; ch < reg::kChannels; ++ch) {
                if (given[std::size_t(ch)])
                    target[std::size_t(ch)] = given[std::size_t(ch)];
            }
        }
    }
    s.station = wanted.station ? wanted.station : held.station;
    s.baudCode = wanted.baudCode ? wanted.baudCode : held.baudCode;
    s.stopCode = wanted.stopCode ? wanted.stopCode : held.stopCode;
    s.parityCode = wanted.parityCode ? wanted.parityCode : held.parityCode;
    return s;
}

} // namespace

bool IsLineItem(Item item)
{
    return !isChannelItem(item);
}

Registers RegistersOf(Item item)
{
    switch (item) {
    case Item::Types:
        return {reg::kTypeFirst, reg::kChannels};
    case Item::Offsets:
        return {reg::kOffsetFirst, reg::kChannels};
    case Item::Stop:
        return {reg::kStopCode, 1};
    case Item::Parity:
        return {reg::kParityCode, 1};
    case Item::Baud:
        return {reg::kBaudCode, 1};
    case Item::Station:
        break;
    }
    return {reg::kStation, 1};
}

bool Allowed(Item item, int value)
{
    switch (item) {
    case Item::Station:
        return value >= 1 && value <= kHighestStation;
    case Item::Baud:
        return value >= 0 && value < int(kBaudCodeEntries.size()) &&
               kBaudCodeEntries[std::size_t(value)].rate > 0 && value != kBaudCode43000;
    case Item::Stop:
        return value >= 0 && value < int(kStopCodeEntries.size());
    case Item::Parity:
        return value >= 0 && value < int(kParityCodeEntries.size());
    case Item::Types:
        return value >= 0 && value < int(kTypeEntries.size());
    case Item::Offsets:
        // The module's own range: -12.8..12.7 degrees.
        return value >= -128 && value <= 127;
    }
    return false;
}

std::vector<Difference> Diff(const Settings& wanted, const Settings& held)
{
    std::vector<Difference> differences;
    for (Item item : kItems) {
        if (isChannelItem(item)) {
            const auto& w = channels(wanted, item);
            const auto& h = channels(held, item);
            for (int ch = 0; ch < reg::kChannels; ++ch) {
                const auto i = std::size_t(ch);
                // Optionals are compared, so a value not known of the module differs from whatever
                // is wanted, while an item the profile leaves out is passed over.
                if (w[i] && w[i] != h[i])
                    differences.push_back({item, ch + 1, *w[i], h[i]});
            }
        } else if (const auto& w = single(wanted, item); w && w != single(held, item)) {
            differences.push_back({item, 0, *w, single(held, item)});
        }
    }
    return differences;
}

std::vector<Write> ApplyOrder(const Settings& wanted, const Settings& held)
{
    const std::vector<Difference> differences = Diff(wanted, held);
    std::vector<Write> writes;
    for (Item item : kItems) {
        bool differs = false;
        for (const Difference& d : differences)
            differs = differs || d.item == item;
        if (!differs)
            continue;
        Write write{item, {}};
        if (isChannelItem(item)) {
            // All eight in one request: those the profile leaves out keep the module's value.
            const auto& w = channels(wanted, item);
            // If the profile gives only channel 3 the type 2 and the module holds 1 everywhere,
            // the request carries 1, 1, 2, 1, 1, 1, 1, 1. A channel known to neither side goes out
            // as 0. Negative offsets are stored in two's complement: -5 becomes 65531.
            const auto& h = channels(held, item);
            for (std::size_t i = 0; i < reg::kChannels; ++i)
                write.values.push_back(static_cast<std::uint16_t>(w[i].value_or(h[i].value_or(0))));
        } else {
            // Diff lists an item only when the profile gives it, so the optional holds a value
            // here.
            write.values.push_back(static_cast<std::uint16_t>(*single(wanted, item)));
        }
        writes.push_back(std::move(write));
    }
    return writes;
}

Address Moved(Address address, const Write& write)
{
    // An empty write would count as value 0; ApplyOrder puts exactly one value in a line item's
    // write.
    const int value = write.values.empty() ? 0 : write.values.front();
    switch (write.item) {
    case Item::Station:
        address.station = value;
        break;
    case Item::Baud:
        address.baudCode = value;
        break;
    case Item::Stop:
        address.stopCode = value;
        break;
    case Item::Parity:
        address.parityCode = value;
        break;
    case Item::Types:
    case Item::Offsets:
        break;
    }
    return address;
}

Address AddressOf(const Settings& stored)
{
    // What is not given falls back to the same defaults that Address starts with.
    return {stored.station.value_or(1), stored.baudCode.value_or(kBaudCode9600),
            stored.stopCode.value_or(0), stored.parityCode.value_or(0)};
}

Settings FromRegisters(const std::array<std::vector<std::uint16_t>, 6>& registers)
{
    Settings s;
    for (std::size_t k = 0; k < kItems.size(); ++k) {
        const Item item = kItems[k];
        const auto& values = registers[k];
        if (isChannelItem(item)) {
            auto& target = item == Item::Types ? s.types : s.offsets;
            // A vector shorter than the channel count leaves the remaining channels not given, and
            // Diff then reports them as unknown. Offsets are read as signed 16-bit values, so
            // 65531 becomes -5 again.
            for (std::size_t i = 0; i < reg::kChannels && i < values.size(); ++i)
                target[i] = item == Item::Offsets ? int(static_cast<std::int16_t>(values[i]))
                                                  : int(values[i]);
            continue;
        }
        if (values.empty())
            continue;
        const int value = values.front();
        switch (item) {
        case Item::Station:
            s.station = value;
            break;
        case Item::Baud:
            s.baudCode = value;
            break;
        case Item::Stop:
            s.stopCode = value;
            break;
        case Item::Parity:
            s.parityCode = value;
            break;
        case Item::Types:
        case Item::Offsets:
            break;
        }
    }
    return s;
}

std::vector<OutsideValue> OutsideLists(const Settings& held)
{
    std::vector<OutsideValue> outside;
    for (Item item : kItems) {
        const std::uint16_t first = RegistersOf(item).first;
        if (isChannelItem(item)) {
            const auto& values = channels(held, item);
            for (int ch = 0; ch < reg::kChannels; ++ch) {
                const auto& v = values[std::size_t(ch)];
                if (v && !Allowed(item, *v))
                    outside.push_back({item, ch + 1, *v, std::uint16_t(first + ch)});
            }
        } else if (const auto& v = single(held, item); v && !Allowed(item, *v)) {
            outside.push_back({item, 0, *v, first});
        }
    }
    // The values were gathered in write order, so they are put in register order here.
    std::sort(outside.begin(), outside.end(),
              [](const OutsideValue& a, const OutsideValue& b) { return a.reg < b.reg; });
    return outside;
}

WriteRequest RequestOf(const Write& write)
{
    const Registers r = RegistersOf(write.item);
    WriteRequest request;
    // An item of several registers goes out as one multiple write, a line setting as a single
    // write. When the catalogue has no such operation, op stays null and CatalogueLink::write
    // returns Lost.
    request.op = FindOperation(r.count > 1 ? kFunctionWriteMultiple : kFunctionWriteSingle, r.first,
                               r.count);
    for (std::size_t i = 0; i < write.values.size(); ++i) {
        const int value = write.values[i];
        FieldValues& f = request.fields;
        switch (write.item) {
        case Item::Types:
            f.select(TypeField(int(i)), value);
            break;
        case Item::Offsets:
            // The cast back to signed comes before the text is made, so TenthsText gets -5 and not
            // 65531.
            f.setText(OffsetField(int(i)), TenthsText(static_cast<std::int16_t>(value)));
            break;
        case Item::Stop:
            f.select(Field::usart_stop, value);
            break;
        case Item::Parity:
            f.select(Field::usart_PS, value);
            break;
        case Item::Baud:
            f.select(Field::bt, value);
            break;
        case Item::Station:
            f.setText(Field::fhGPRSaddr, std::to_string(value));
            break;
        }
    }
    return request;
}

const Operation* ReadOperation(std::uint16_t first, std::uint16_t count)
{
    return FindOperation(kFunctionReadHolding, first, count);
}

const Operation* RestartOperation()
{
    return FindOperation(kFunctionWriteSingle, reg::kRestart, 1);
}

LinkStatus CatalogueLink::read(std::uint16_t first, std::uint16_t count,
                               std::vector<std::uint16_t>& values)
{
    const Operation* op = ReadOperation(first, count);
    // A read the catalogue does not have sends nothing and gives the same status as a lost port.
    return op ? request(*op, {}, &values) : LinkStatus::Lost;
}

LinkStatus CatalogueLink::write(const Write& write)
{
    const WriteRequest made = RequestOf(write);
    return made.op ? request(*made.op, made.fields, nullptr) : LinkStatus::Lost;
}

LinkStatus CatalogueLink::restart()
{
    const Operation* op = RestartOperation();
    return op ? request(*op, {}, nullptr) : LinkStatus::Lost;
}

LinkStatus ReadAll(ModuleLink& link, Settings& held)
{
    std::array<std::vector<std::uint16_t>, 6> registers;
    for (std::size_t k = 0; k < kItems.size(); ++k) {
        const Registers r = RegistersOf(kItems[k]);
        if (const LinkStatus status = link.read(r.first, r.count, registers[k]);
            status != LinkStatus::Ok)
            return status;
    }
    // Reached only when each read succeeded; a failure returns earlier and leaves the caller's
    // settings untouched.
    held = FromRegisters(registers);
    return LinkStatus::Ok;
}

// The link must already be at `start`: the first read goes out without a moveTo. After that Apply
// moves the link itself, and leaves it wherever the last step needed it, which after a failure may
// differ from both the old and the new address.
ApplyResult Apply(ModuleLink& link, const Address& start, const Settings& wanted)
{
    using Outcome = ApplyResult::Outcome;
    ApplyResult result;
    Settings held;
    result.lastStatus = ReadAll(link, held);
    if (result.lastStatus != LinkStatus::Ok) {
        result.outcome = Outcome::ReadFailed;
        // A wrong reply still shows that something answers at `start`; after silence or a lost
        // port answersAt stays empty.
        if (result.lastStatus == LinkStatus::BadReply)
            result.answersAt = start;
        return result;
    }
    result.differences = Diff(wanted, held);
    result.answersAt = start;
    if (result.differences.empty())
        return result;

    enum class Mode { Unknown, AtOnce, AtRestart } mode = Mode::Unknown;
    // `current` is where the link talks to the module, `afterWrites` where the module will answer
    // once the line settings written so far are in effect. They drift apart while the module waits
    // for its restart and are brought together again when it takes settings at once.
    Address current = start;
    Address afterWrites = start;
    for (const Write& write : ApplyOrder(wanted, held)) {
        result.lastStatus = link.write(write);
        // Say parity was written first and the module was still heard, so the mode became
        // AtRestart, but then it took the new baud rate at once. The station write now meets
        // silence, the link moves to the new parity and baud rate, and the same write is sent
        // again. Without a line write pending there is nowhere else to look, hence the comparison
        // of the two addresses.
        if (result.lastStatus == LinkStatus::NoReply && mode == Mode::AtRestart &&
            afterWrites != current && link.moveTo(afterWrites) == LinkStatus::Ok) {
            // Still heard after the first new setting, yet silent now: it took them at once, and
            // the first was one the line does not tell apart (parity on a pseudo-terminal).
            mode = Mode::AtOnce;
            current = afterWrites;
            result.answersAt = current;
            result.lastStatus = link.write(write);
        }
        if (result.lastStatus != LinkStatus::Ok) {
            result.outcome = Outcome::WriteFailed;
            result.failedItem = write.item;
            // Told where the module still answers, if it does.
            if (result.lastStatus == LinkStatus::Lost || !probe(link))
                result.answersAt.reset();
            return result;
        }
        if (!IsLineItem(write.item))
            continue;
        afterWrites = Moved(afterWrites, write);
        // The link stays at the old settings: the writes still to come and the restart itself must
        // reach the module there.
        if (mode == Mode::AtRestart)
            continue;
        if (mode == Mode::AtOnce) {
            // A failed move is not acted on here. A further write replaces this status with its
            // own; after the last write it skips the read-back, and the run ends as NoAnswer.
            result.lastStatus = link.moveTo(afterWrites);
            current = afterWrites;
            result.answersAt = current;
            continue;
        }
        // The first new line setting tells how this module takes them: still heard where it was,
        // it keeps them for its restart; heard only at the new ones, it took them at once.
        if (probe(link)) {
            mode = Mode::AtRestart;
        } else if (link.moveTo(afterWrites) == LinkStatus::Ok && probe(link)) {
            mode = Mode::AtOnce;
            current = afterWrites;
            result.answersAt = current;
        } else {
            // Heard at neither place, the module gets no further writes, and those already taken
            // are not undone.
            result.outcome = Outcome::NoAnswer;
            result.lastStatus = LinkStatus::NoReply;
            result.answersAt.reset();
            return result;
        }
    }

    if (mode == Mode::AtRestart) {
        result.taken = ApplyResult::Taken::AtRestart;
        result.lastStatus = link.restart();
        if (result.lastStatus != LinkStatus::Ok) {
            result.outcome = Outcome::WriteFailed;
            return result; // still where it was: the restart was not taken
        }
        // Worked out from all the stored settings and not from afterWrites, since a restart brings
        // every one of them into effect. A module that answers at 9600 but already held another
        // baud code comes back at that other rate, even if this run wrote only its station.
        current = AddressOf(overlaid(held, wanted));
        if (start.station == 0 && !wanted.station)
            current.station = 0; // the line's every module, as it was reached
        result.lastStatus = link.moveTo(current);
    } else if (mode == Mode::AtOnce) {
        result.taken = ApplyResult::Taken::AtOnce;
    }

    Settings back;
    // After a move that failed there is nothing to read from, and that move's status is kept as
    // the reason.
    if (result.lastStatus == LinkStatus::Ok)
        result.lastStatus = ReadAll(link, back);
    if (result.lastStatus != LinkStatus::Ok) {
        // The outcome stays NoAnswer even when the module is found at its old address below; only
        // answersAt tells the two cases apart.
        result.outcome = Outcome::NoAnswer;
        result.answersAt.reset();
        // Not at the new settings: perhaps still at the old ones.
        if (current != start && link.moveTo(start) == LinkStatus::Ok && probe(link))
            result.answersAt = start;
        return result;
    }
    result.answersAt = current;
    // The same comparison as before the writes, now against the fresh reading, so items the
    // profile leaves out play no part in the verdict.
    result.notHeld = Diff(wanted, back);
    result.outcome = result.notHeld.empty() ? Outcome::Applied : Outcome::NotHeld;
    return result;
}

} // namespace vx16t::profile
