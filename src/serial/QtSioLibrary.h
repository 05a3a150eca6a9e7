#pragma once
// The serial library calls over the tool's lines (line.h). Port numbers reach devices through the
// PortMap. Writes return within the total write time-out; reads never wait. A port whose device
// fails (adapter unplugged, pseudo-terminal peer gone) is closed at once and answers kSioPortLost
// until sio_close. A port that another program holds is busy (kSioBusy). A port whose device is
// tcp://HOST:PORT is a network line to a transparent gateway; a gateway that does not answer is
// kSioUnreachable.

#include "serial/portmap.h"
#include "serial/sio.h"

#include <cstdint>
#include <map>
#include <memory>

namespace vx16t {

class QtSioLibrary final : public SioLibrary {
public:
    explicit QtSioLibrary(PortMap map);
    ~QtSioLibrary() override;
    QtSioLibrary(const QtSioLibrary&) = delete;
    QtSioLibrary& operator=(const QtSioLibrary&) = delete;

    const PortMap& portMap() const { return m_map; }

    static constexpr std::int32_t kDefaultWriteTimeoutMs = 100;

    std::int32_t sio_open(std::int32_t port) override;
    std::int32_t sio_close(std::int32_t port) override;
    std::int32_t sio_ioctl(std::int32_t port, std::int32_t baudCode, std::int32_t mode) override;
    std::int32_t sio_flowctrl(std::int32_t port, std::int32_t mode) override;
    std::int32_t sio_DTR(std::int32_t port, std::int32_t state) override;
    std::int32_t sio_RTS(std::int32_t port, std::int32_t state) override;
    std::int32_t sio_write(std::int32_t port, const char* data, std::int32_t len) override;
    std::int32_t sio_read(std::int32_t port, char* buffer, std::int32_t len) override;
    std::int32_t sio_flush(std::int32_t port, std::int32_t func) override;
    std::int32_t sio_getbaud(std::int32_t port) override;
    std::int32_t sio_GetWriteTimeouts(std::int32_t port, std::int32_t& totalMs) override;
    std::int32_t sio_SetWriteTimeouts(std::int32_t port, std::int32_t totalMs) override;
    bool isNetworkLine(std::int32_t port) const override;
    bool lineHasWireTime(std::int32_t port) const override;
    void watchInput(std::int32_t port, std::function<void()> arrived) override;

private:
    struct OpenPort;
    OpenPort* find(std::int32_t port) const;

    PortMap m_map;
    std::map<std::int32_t, std::unique_ptr<OpenPort>> m_ports;
};

} // namespace vx16t
