#include "ui/LinkRunner.h"

#include <QObject>
#include <QThread>

namespace vx16t {

LinkRunner::LinkRunner() : m_context(std::make_unique<QObject>()) {}

LinkRunner::~LinkRunner()
{
    join();
}

void LinkRunner::join()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void LinkRunner::post(std::function<void()> call) const
{
    QMetaObject::invokeMethod(m_context.get(), std::move(call), Qt::QueuedConnection);
}

void LinkRunner::run(const QString& device, const profile::Address& address,
                     std::function<void(profile::RtuModuleLink& link, QString& fault)> work,
                     std::function<void(const QString& fault)> done)
{
    join();
    m_thread =
        QThread::create([this, device, address, work = std::move(work), done = std::move(done)]() {
            QString fault;
            {
                profile::RtuModuleLink link(device, kTimeout);
                if (link.moveTo(address) == profile::LinkStatus::Ok)
                    work(link, fault);
                if (fault.isEmpty())
                    fault = link.lastFault();
            }
            // The runner waits for this thread before it goes, so it is there to post to; the call
            // runs after this thread has ended, which it then joins.
            post([this, done, fault] {
                join();
                done(fault);
            });
        });
    m_thread->start();
}

} // namespace vx16t
