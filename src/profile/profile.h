#pragma once
// What a module should hold (a profile) or does hold, the differences between the two, and the
// order in which writing them keeps the module reachable. No Qt: the line is reached through
// ModuleLink, which the command-line tool and the window each implement over their own line.

#include "protocol/catalogue.h"
#include "protocol/fields.h"
#include "protocol/registers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx16t {
class SearchLine;
}

namespace vx16t::profile {

// A profile's items, in the order they are written: types and offsets first, then the line
// settings, the station last, so that every write before the last still reaches the module
// where it was.
enum class Item : std::uint8_t { Types, Offsets, Stop, Parity, Baud, Station };

// An item that is not given is left as it is. Codes are those of the module's lists
// (registers.h); offsets are signed tenths of a degree.
struct Settings {
    std::optional<int> station, baudCode, stopCode, parityCode;
    std::array<std::optional<int>, reg::kChannels> types{}, offsets{};

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Where a module answers: its station and its line codes.
struct Address {
    int station = 1;
    int baudCode = kBaudCode9600;
    int stopCode = 0;
    int parityCode = 0;

    friend bool operator==(const Address&, const Address&) = default;
};

// One value that the module does not hold as the profile says. channel is 1..8 for types and
// offsets, 0 otherwise.
struct Difference {
    Item item;
    int channel = 0;
    int wanted = 0;
    std::optional<int> held; // nothing when the module's value is not known
};

// Every value that `wanted` gives and `held` does not hold, in the write order.
std::vector<Difference> Diff(const Settings& wanted, const Settings& held);

// One write: the eight types or offsets (one request for all eight, the values not given kept at
// what the module holds), or one line setting or the station.
struct Write {
    Item item;
    std::vector<std::uint16_t> values;
};

// The writes that bring `held` to `wanted`, in the write order; none when nothing differs.
std::vector<Write> ApplyOrder(const Settings& wanted, const Settings& held);

// A line setting or the station: written now, perhaps in effect only after a restart.
bool IsLineItem(Item item);

// The address after `write` takes effect at `address`.
Address Moved(Address address, const Write& write);
// The address a module of these stored settings answers at after a restart (all given).
Address AddressOf(const Settings& stored);

// The register and count an item occupies.
struct Registers {
    std::uint16_t first;
    std::uint16_t count;
};
Registers RegistersOf(Item item);

// Whether a value fits the module's list for an item: station 1..247, a baud code with a rate the
// tool can open (43000 never stays selected), stop, parity and type codes of their lists, an
// offset within -12.8..12.7.
bool Allowed(Item item, int value);

// Settings from the registers of every item read, in Item order (one vector each).
Settings FromRegisters(const std::array<std::vector<std::uint16_t>, 6>& registers);

// A value that a module holds outside its list for the item (not Allowed), as read: an unset
// register store holds station 0 and rate code 0. Settings holding one make a profile that
// checking and applying refuse, so none is saved. channel is 1..8 for types and offsets, 0
// otherwise.
struct OutsideValue {
    Item item;
    int channel = 0;
    int value = 0;
    std::uint16_t reg = 0; // the register it was read from
};
// Every value given in `held` that is outside its list, in register order.
std::vector<OutsideValue> OutsideLists(const Settings& held);

// ---------------------------------------------------------------------------------------------
// Applying a profile over a line.

enum class LinkStatus : std::uint8_t {
    Ok,
    NoReply,  // nothing came back in time
    BadReply, // a reply that is wrong, or an exception
    Lost,     // the port is gone or cannot be opened
};

class ModuleLink {
public:
    virtual ~ModuleLink() = default;
    // Reads `count` registers from `first` at the current address.
    virtual LinkStatus read(std::uint16_t first, std::uint16_t count,
                            std::vector<std::uint16_t>& values) = 0;
    virtual LinkStatus write(const Write& write) = 0;
    // Sends the restart; the module answers at the current address, then restarts.
    virtual LinkStatus restart() = 0;
    // Reopens the line at `address` and sends everything from now on to its station.
    virtual LinkStatus moveTo(const Address& address) = 0;
    // The line at the current address's settings for a bus search over many stations at once;
    // null when the link has none (then each station is asked on its own).
    virtual SearchLine* searchLine() { return nullptr; }
};

// The catalogue's operation that makes a write, with the fields it reads its values from (the
// window's fields, as its buttons would send them). op is null only for a write the catalogue
// has no request for, which no Write of ApplyOrder is.
struct WriteRequest {
    const Operation* op = nullptr;
    FieldValues fields;
};
WriteRequest RequestOf(const Write& write);
// The catalogue's read of `count` registers from `first`, and its restart; null when none.
const Operation* ReadOperation(std::uint16_t first, std::uint16_t count);
const Operation* RestartOperation();

// A link that sends the catalogue's requests, as the window's buttons would: the reads, the
// writes and the restart are made here once, and a link over a line says only how one request
// goes there (its tries, how it judges a reply, the words of a fault).
class CatalogueLink : public ModuleLink {
public:
    LinkStatus read(std::uint16_t first, std::uint16_t count,
                    std::vector<std::uint16_t>& values) final;
    LinkStatus write(const Write& write) final;
    LinkStatus restart() final;

protected:
    // One request of `op` with `fields` at the current address; a good reply's registers go to
    // `registers` when given.
    virtual LinkStatus request(const Operation& op, const FieldValues& fields,
                               std::vector<std::uint16_t>* registers) = 0;
};

// Reads every item of the module at the link's current address into `held`.
LinkStatus ReadAll(ModuleLink& link, Settings& held);

struct ApplyResult {
    enum class Outcome : std::uint8_t {
        Same,        // nothing differed, nothing was written
        Applied,     // written, and everything read back as written
        NotHeld,     // written, but some values read back otherwise (notHeld)
        ReadFailed,  // the module could not be read before anything was written
        WriteFailed, // a write was not taken (failedItem)
        NoAnswer,    // after the writes the module answered at none of the addresses tried
    } outcome = Outcome::Same;
    std::vector<Difference> differences; // what differed before
    std::vector<Difference> notHeld;     // what read back otherwise
    std::optional<Item> failedItem;
    // How the new line settings came into effect: none changed, at once, or at a restart.
    enum class Taken : std::uint8_t { NoLineChange, AtOnce, AtRestart } taken = Taken::NoLineChange;
    std::optional<Address> answersAt; // where the module was last heard; none: nowhere tried
    LinkStatus lastStatus = LinkStatus::Ok;
};

// Reads the module at `start`, writes what differs from `wanted` in the write order, follows new
// line settings (at once, or restarting the module at the old ones when it does not answer at the
// new), and reads everything back at the module's new address.
ApplyResult Apply(ModuleLink& link, const Address& start, const Settings& wanted);

} // namespace vx16t::profile
