#pragma once
// The line work of a window of its own (profiles, calibration, commissioning): a module link
// opened on the window's port at its module's address, the work run over it on a thread of its
// own (the link blocks), and the window told on its own thread as the work goes and once it is
// done. A runner that goes away waits for its thread first; what the thread posts after that is
// dropped, so nothing reaches a window that is gone.

#include "profile/RtuModuleLink.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QObject;
class QThread;

namespace vx16t {

class LinkRunner {
public:
    // How long each request of the link waits for its reply.
    static constexpr std::chrono::milliseconds kTimeout{500};

    // Posts go to the thread the runner is made on (the window's).
    LinkRunner();
    ~LinkRunner();
    LinkRunner(const LinkRunner&) = delete;
    LinkRunner& operator=(const LinkRunner&) = delete;

    bool busy() const { return m_thread != nullptr; }

    // On a thread of its own: a link to `device` opened at `address`, and `work` over it when it
    // opened; `work` may set a fault of its own. Then, on the window's thread once the thread has
    // ended, `done` with that fault or else the link's last one (empty when there was none). One
    // run at a time.
    void run(const QString& device, const profile::Address& address,
             std::function<void(profile::RtuModuleLink& link, QString& fault)> work,
             std::function<void(const QString& fault)> done);

    // From the work: `call` on the window's thread, in the order posted.
    void post(std::function<void()> call) const;

private:
    void join();

    std::unique_ptr<QObject> m_context; // lives on the window's thread
    QThread* m_thread = nullptr;
};

} // namespace vx16t
