#pragma once
// A line's bytes over a serial device (QSerialPort), held under the line's device lock. Every
// setting must hold and is checked against what the driver kept, except on a pseudo-terminal,
// which has no modem lines and keeps no parity: there those two may fail without a word. The
// device is lost when a read fails and the lock finds it gone; a failed read caused by another
// reader of the device, or by root sharing it, is no loss.

#include "serial/linetransport.h"
#include "serial/ttydevice.h"

#include <QSerialPort>
#include <memory>

namespace vx16t {

class SerialTransport final : public LineTransport {
public:
    // Takes `device` for this process under `lock` (which the caller keeps, and releases only
    // after the transport is gone) and opens it; no line settings are applied yet. Busy when
    // another program holds it, NoDevice, or Refused with the system's reason.
    static Opened open(const QString& device, DeviceLock& lock);

    SerialTransport(std::unique_ptr<QSerialPort> port, const DeviceLock& lock, bool pseudoTerminal);
    ~SerialTransport() override;

    Kind kind() const override { return Kind::SerialDevice; }
    QIODevice& io() override { return *m_port; }
    bool isPseudoTerminal() const override { return m_pseudoTerminal; }
    bool hasWireTime() const override { return !m_pseudoTerminal; }

    Refusal setRate(qint32 bitsPerSecond) override;
    Refusal setDataBits(QSerialPort::DataBits bits) override;
    Refusal setParity(QSerialPort::Parity parity) override;
    Refusal setStopBits(QSerialPort::StopBits bits) override;
    Refusal setFlowControl(QSerialPort::FlowControl flow) override;
    Refusal setDataTerminalReady(bool on) override;
    Refusal setRequestToSend(bool on) override;
    qint32 rate() const override { return m_port->baudRate(); }
    void clearError() override { m_port->clearError(); }

    void clearInput() override;
    void clearOutput() override;
    QString errorString() const override { return m_port->errorString(); }
    qintptr descriptor() const override;

private:
    void onError(QSerialPort::SerialPortError error);
    // Whether the driver holds these settings; kKeep (or '\0' for the parity) is not looked at.
    bool driverKept(qint32 rate, int dataBits, int stopBits, char parity) const;

    std::unique_ptr<QSerialPort> m_port;
    const DeviceLock& m_lock;
    bool m_pseudoTerminal = false;
};

} // namespace vx16t
