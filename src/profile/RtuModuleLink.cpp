/*
 * Sends the catalogue's requests out of a serial port and sorts what comes back into a LinkStatus.
 * moveTo opens the port at an address's line settings and keeps the address; request then frames
 * each operation for that address's station, and returns Lost while the port is closed. Failures
 * on the line leave their wording in m_lastFault. The search line works on the same client, so it
 * shares the port with the requests.
 */
#include "profile/RtuModuleLink.h"

#include "protocol/exchange.h"
#include "protocol/rtu.h"

#include <QCoreApplication>

namespace vx16t::profile {

LineSettings LineOf(const Address& address)
{
    LineSettings line;
    const auto code = std::size_t(address.baudCode);
    // A code past the list gives rate 0; a negative one wraps to a huge index and ends there too.
    line.baud = code < kBaudCodeEntries.size() ? kBaudCodeEntries[code].rate : 0;
    line.stopBits = address.stopCode == 2   ? QSerialPort::TwoStop
                    : address.stopCode == 1 ? QSerialPort::OneAndHalfStop
                                            : QSerialPort::OneStop;
    line.parity = address.parityCode == 1   ? QSerialPort::OddParity
                  : address.parityCode == 2 ? QSerialPort::EvenParity
                                            : QSerialPort::NoParity;
    return line;
}

RtuModuleLink::RtuModuleLink(QString device, std::chrono::milliseconds timeout)
    : m_device(std::move(device)), m_timeout(timeout)
{
}

LinkStatus RtuModuleLink::moveTo(const Address& address)
{
    m_client.settle();
    m_client.close();
    m_address = address;
    QString reason;
    if (!m_client.open(m_device, LineOf(address), &reason)) {
        m_lastFault =
            QCoreApplication::translate("profile", "无法打开 %1: %2").arg(m_device, reason);
        return LinkStatus::Lost;
    }
    // Every reply here is a value written back or shown: one that may be an earlier request's is
    // not taken, and a module seen answering late is waited for as long from then on.
    m_client.setGuardLateReplies(true);
    m_client.settleAfterOpen(m_timeout);
    return LinkStatus::Ok;
}

SearchLine* RtuModuleLink::searchLine()
{
    return m_client.isOpen() ? &m_searchLine : nullptr;
}

LinkStatus RtuModuleLink::request(const Operation& op, const FieldValues& fields,
                                  std::vector<std::uint16_t>* registers)
{
    // m_lastFault is left alone here, so the reason of a failed moveTo still stands.
    if (!m_client.isOpen())
        return LinkStatus::Lost;
    const auto frame = FrameToStation(op, fields, std::uint8_t(m_address.station));
    if (!frame)
        return LinkStatus::Lost;
    LinkStatus status = LinkStatus::NoReply;
    // Two sends as a rule, three at most: silence and then a doubtful reply at attempt 1 raises
    // tries to 3, while a doubtful reply at attempt 0 keeps it at 2. Writes and the restart are
    // repeated in the same way, so the module may get one twice.
    int tries = 2;
    bool readAgain = false; // a doubtful reply is asked for once more under the longer time-out
    for (int attempt = 0; attempt < tries; ++attempt) {
        const Exchange exchange = m_client.transact(*frame, m_timeout);
        if (exchange.outcome == Exchange::Outcome::PortLost ||
            exchange.outcome == Exchange::Outcome::WriteFailed) {
            m_lastFault =
                QCoreApplication::translate("profile", "串口 %1 已断开或无法写入。").arg(m_device);
            return LinkStatus::Lost;
        }
        if (exchange.outcome == Exchange::Outcome::Doubtful) {
            m_lastFault =
                QCoreApplication::translate("profile", "站 %1 的应答可能是之前请求的, 没有采用。")
                    .arg(m_address.station);
            status = LinkStatus::NoReply;
            if (!readAgain) {
                readAgain = true;
                tries = std::max(tries, attempt + 2);
            }
            continue;
        }
        if (exchange.reply.empty()) {
            m_lastFault =
                QCoreApplication::translate("profile", "站 %1 没有应答。").arg(m_address.station);
            status = LinkStatus::NoReply;
            continue;
        }
        const ReplyCheck check = CheckReply(*frame, exchange.reply);
        if (check.fault == ReplyFault::None) {
            if (registers)
                *registers = check.registers;
            return LinkStatus::Ok;
        }
        m_lastFault = check.fault == ReplyFault::Exception
                          ? QCoreApplication::translate("profile", "站 %1 返回异常 %2。")
                                .arg(m_address.station)
                                .arg(check.exceptionCode)
                          : QCoreApplication::translate("profile", "站 %1 的应答有误。")
                                .arg(m_address.station);
        status = LinkStatus::BadReply;
        m_client.oweQuiet(m_timeout);
        // Only a cut-off or corrupted reply is asked for again; an exception or another wrong
        // reply ends the loop at once.
        if (check.fault != ReplyFault::Incomplete && check.fault != ReplyFault::BadCrc)
            break;
    }
    // The last attempt decides: a damaged reply followed by silence gives NoReply.
    return status;
}

} // namespace vx16t::profile
