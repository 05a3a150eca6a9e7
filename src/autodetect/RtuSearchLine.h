#pragma once
// The bus search's line over a real port: the expected-length client opened on the chosen device
// at the chosen line settings. A reply ends at its length; then the line is listened to for the
// 3.5-character silence, so that a second module answering the same station is heard too.

#include "autodetect/BusSearchEngine.h"
#include "serial/rtuclient.h"

#include <QString>
#include <memory>

namespace vx16t {

class RtuSearchLine final : public SearchLine {
public:
    // Searches over `client`, which is open and outlives this line.
    explicit RtuSearchLine(RtuClient& client) : m_client(client) {}
    // Opens `device` (a serial device or tcp://HOST:PORT) at `line` and waits for it to fall
    // quiet; the line owns its client. Null with the reason in `error` (in the tool's words)
    // when it cannot be opened.
    static std::unique_ptr<RtuSearchLine> open(const QString& device, const LineSettings& line,
                                               QString* error);

    bool setBaud(std::int32_t baud) override;
    SearchExchange exchange(const Bytes& request, std::chrono::microseconds timeout,
                            std::chrono::microseconds quiet) override;

    RtuClient& client() { return m_client; }

private:
    std::unique_ptr<RtuClient> m_owned;
    RtuClient& m_client;
};

} // namespace vx16t
