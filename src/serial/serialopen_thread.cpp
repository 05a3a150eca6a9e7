#include "serial/serialopen.h"

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vx16t {

namespace {

// What the opening thread and the caller share; the caller may leave before the open ends.
struct PendingOpen {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    SerialOpened result;
};

} // namespace

SerialOpened openSerialPort(const QString& name)
{
    auto pending = std::make_shared<PendingOpen>();
    QThread* const caller = QThread::currentThread();
    std::thread([pending, name, caller] {
        auto port = std::make_unique<QSerialPort>();
        port->setPortName(name);
        const bool open = port->open(QIODevice::ReadWrite);
        std::unique_lock lock(pending->mutex);
        if (pending->abandoned) {
            lock.unlock();
            port.reset(); // closed here, by the thread it belongs to
            return;
        }
        if (open) {
            port->moveToThread(caller); // from its own thread, as Qt wants
            pending->result.port = std::move(port);
        } else {
            pending->result.error = port->error();
            pending->result.errorString = port->errorString();
        }
        pending->done = true;
        pending->finished.notify_one();
    }).detach();

    std::unique_lock lock(pending->mutex);
    if (!pending->finished.wait_for(lock, std::chrono::milliseconds(kSerialOpenTimeoutMs),
                                    [&] { return pending->done; })) {
        // The thread stays in the driver; it closes the port should the open ever end.
        pending->abandoned = true;
        SerialOpened hung;
        hung.error = QSerialPort::TimeoutError;
        hung.errorString = QStringLiteral("the driver did not finish opening the port within %1 s")
                               .arg(kSerialOpenTimeoutMs / 1000);
        return hung;
    }
    return std::move(pending->result);
}

} // namespace vx16t
