#pragma once
// The module over the expected-length client of a port, for a window of its own that has the
// line to itself (on a thread of its own: the client blocks). Each request is the catalogue's,
// tried twice when nothing or a damaged reply came; every reply is checked in full.

#include "autodetect/RtuSearchLine.h"
#include "profile/profile.h"
#include "serial/rtuclient.h"

#include <QString>
#include <chrono>

namespace vx16t::profile {

// The line settings of an address's codes (1.5 stop bits as QSerialPort has them).
LineSettings LineOf(const Address& address);

class RtuModuleLink final : public CatalogueLink {
public:
    RtuModuleLink(QString device, std::chrono::milliseconds timeout);

    // Opens the device at the address (also the first time).
    LinkStatus moveTo(const Address& address) override;
    SearchLine* searchLine() override;

    // What went wrong last, in the tool's words.
    const QString& lastFault() const { return m_lastFault; }

private:
    LinkStatus request(const Operation& op, const FieldValues& fields,
                       std::vector<std::uint16_t>* registers) override;

    QString m_device;
    std::chrono::milliseconds m_timeout;
    RtuClient m_client;
    RtuSearchLine m_searchLine{m_client};
    Address m_address;
    QString m_lastFault;
};

} // namespace vx16t::profile
