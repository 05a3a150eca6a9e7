#include "serve/mqttpublisher.h"

#include <QCoreApplication>
#include <algorithm>
#include <mosquitto.h>
#include <thread>

namespace vx16t::serve {

namespace {

constexpr int kQos = 1;
const QByteArray kOnline = QByteArrayLiteral("online");
const QByteArray kOffline = QByteArrayLiteral("offline");

} // namespace

MqttPublisher::MqttPublisher(MqttPlan plan, Say say)
    : m_plan(std::move(plan)), m_say(std::move(say))
{
}

MqttPublisher::~MqttPublisher()
{
    if (m_client) {
        mosquitto_disconnect(m_client);
        endLoop();
        mosquitto_destroy(m_client);
    }
}

void MqttPublisher::endLoop()
{
    if (!m_loop.joinable())
        return;
    {
        std::lock_guard lock(m_loopMutex);
        m_loopEnding = true;
        m_endingSince = std::chrono::steady_clock::now();
    }
    m_loopWake.notify_all();
    m_loop.join();
}

void MqttPublisher::runLoop()
{
    using namespace std::chrono;
    const QByteArray host = m_plan.host.toUtf8();
    bool addressed = false; // the broker's address given once: reconnect from then on
    seconds pause{1};
    for (;;) {
        // Without waiting for the socket: a broker that does not answer is found out in the
        // loop below, which a stop can end.
        int rc = addressed ? mosquitto_reconnect_async(m_client)
                           : mosquitto_connect_async(m_client, host.constData(), m_plan.port,
                                                     m_plan.keepAliveSeconds);
        m_answered = false;
        if (rc == MOSQ_ERR_SUCCESS) {
            addressed = true;
            // The connection's traffic until it ends: lost, refused, or our disconnect sent.
            // A stop that finds the broker silent ends it after a second.
            while ((rc = mosquitto_loop(m_client, 100, 1)) == MOSQ_ERR_SUCCESS) {
                std::lock_guard lock(m_loopMutex);
                if (m_loopEnding && steady_clock::now() - m_endingSince > seconds{1})
                    break;
            }
            m_connected = false;
        }
        if (m_answered)
            pause = seconds{1};
        else if (!m_toldAway.exchange(true))
            m_say(QCoreApplication::translate(
                      "serve", "MQTT 代理 %1:%2 暂不可达: %3。将继续重试，消息在队列中等待。")
                      .arg(m_plan.host)
                      .arg(m_plan.port)
                      .arg(QString::fromUtf8(mosquitto_strerror(rc))));
        // A broker that is away is tried again after 1, 2, 4 ... 30 s; a stop ends the wait.
        std::unique_lock lock(m_loopMutex);
        if (m_loopWake.wait_for(lock, pause, [this] { return m_loopEnding; }))
            return;
        pause = std::min(pause * 2, seconds{30});
    }
}

bool MqttPublisher::start(QString* error)
{
    // Once a process, before any client: the library's sockets, random numbers and TLS.
    static const int initialised = mosquitto_lib_init();
    if (initialised != MOSQ_ERR_SUCCESS) {
        *error = QCoreApplication::translate("serve", "MQTT 客户端设置失败: %1")
                     .arg(QString::fromUtf8(mosquitto_strerror(initialised)));
        return false;
    }
    const QByteArray id = m_plan.clientId.toUtf8();
    // A clean session: what the broker had not acknowledged when the connection went is sent
    // again from here (m_unacked), not by the library, which drops it on a reconnect.
    m_client = mosquitto_new(id.constData(), true, this);
    if (!m_client) {
        *error = QCoreApplication::translate("serve", "无法创建 MQTT 客户端");
        return false;
    }
    mosquitto_connect_callback_set(m_client, &MqttPublisher::onConnect);
    mosquitto_disconnect_callback_set(m_client, &MqttPublisher::onDisconnect);
    mosquitto_publish_callback_set(m_client, &MqttPublisher::onPublish);
    mosquitto_max_inflight_messages_set(m_client, static_cast<unsigned>(kInFlight));

    const QByteArray will = ServiceTopic(m_plan.topicPrefix, m_plan.clientId).toUtf8();
    int rc = mosquitto_will_set(m_client, will.constData(), static_cast<int>(kOffline.size()),
                                kOffline.constData(), kQos, true);
    if (rc == MOSQ_ERR_SUCCESS && !m_plan.user.isEmpty()) {
        const QByteArray user = m_plan.user.toUtf8();
        const QByteArray password = m_plan.password.toUtf8();
        rc = mosquitto_username_pw_set(m_client, user.constData(),
                                       m_plan.password.isEmpty() ? nullptr : password.constData());
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = QCoreApplication::translate("serve", "MQTT 客户端设置失败: %1")
                     .arg(QString::fromUtf8(mosquitto_strerror(rc)));
        return false;
    }
    if (!m_plan.caFile.isEmpty()) {
        const QByteArray ca = m_plan.caFile.toLocal8Bit();
        rc = mosquitto_tls_set(m_client, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = QCoreApplication::translate("serve", "MQTT 的 TLS 设置失败 (CA 证书 %1): %2")
                         .arg(m_plan.caFile, QString::fromUtf8(mosquitto_strerror(rc)));
            return false;
        }
    }
    // Our own thread runs the connection: the library's own loop does not try again a broker
    // that was away at the first connect, and its pause between tries cannot be cut short by a
    // stop.
    mosquitto_threaded_set(m_client, true);
    m_loop = std::thread([this] { runLoop(); });
    return true;
}

void MqttPublisher::publish(Message message)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.size() >= static_cast<std::size_t>(m_plan.queueLimit)) {
            m_queue.pop_front();
            ++m_dropped;
            if (!m_toldFull) {
                m_toldFull = true;
                m_say(QCoreApplication::translate(
                          "serve", "MQTT 队列已满 (%1 条): 代理长时间不可达，最早的消息被丢弃。")
                          .arg(m_plan.queueLimit));
            }
        }
        m_queue.push_back(std::move(message));
    }
    drain();
}

std::size_t MqttPublisher::queued() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

bool MqttPublisher::hand(const Message& message)
{
    const QByteArray topic = message.topic.toUtf8();
    int mid = 0;
    const int rc = mosquitto_publish(m_client, &mid, topic.constData(),
                                     static_cast<int>(message.payload.size()),
                                     message.payload.constData(), kQos, message.retain);
    if (rc != MOSQ_ERR_SUCCESS)
        return false;
    m_unacked.emplace_back(mid, message);
    return true;
}

std::size_t MqttPublisher::unacknowledged() const
{
    std::lock_guard lock(m_mutex);
    return m_unacked.size();
}

void MqttPublisher::drain()
{
    std::lock_guard lock(m_mutex);
    drainLocked();
}

void MqttPublisher::drainLocked()
{
    while (m_connected && !m_queue.empty() && m_unacked.size() < kInFlight) {
        if (!hand(m_queue.front()))
            break; // the connection went; the message waits for the next one
        m_queue.pop_front();
    }
    if (m_queue.size() < static_cast<std::size_t>(m_plan.queueLimit) / 2)
        m_toldFull = false;
}

void MqttPublisher::onConnect(mosquitto*, void* self, int rc)
{
    auto* publisher = static_cast<MqttPublisher*>(self);
    if (rc != 0) {
        // Refused: a wrong user or password, or a client id the broker will not take.
        if (!publisher->m_toldAway.exchange(true))
            publisher->m_say(
                QCoreApplication::translate("serve", "MQTT 代理 %1:%2 拒绝连接: %3。将继续重试。")
                    .arg(publisher->m_plan.host)
                    .arg(publisher->m_plan.port)
                    .arg(QString::fromUtf8(mosquitto_connack_string(rc))));
        return;
    }
    if (publisher->m_toldAway.exchange(false))
        publisher->m_say(QCoreApplication::translate("serve", "已连接 MQTT 代理 %1:%2。")
                             .arg(publisher->m_plan.host)
                             .arg(publisher->m_plan.port));
    {
        // The service's "online" goes before what waited, so that no row is seen from a
        // service that looks dead.
        std::lock_guard lock(publisher->m_mutex);
        // What the broker had not acknowledged goes again first, in its order, ahead of what
        // waited: a row the broker did get then comes twice (QoS 1), none is lost.
        auto& unacked = publisher->m_unacked;
        for (auto at = unacked.rbegin(); at != unacked.rend(); ++at)
            publisher->m_queue.push_front(std::move(at->second));
        unacked.clear();
        publisher->hand({ServiceTopic(publisher->m_plan.topicPrefix, publisher->m_plan.clientId),
                         kOnline, true});
        // How many rows the subscribers will never see, once the broker is back.
        const std::uint64_t dropped = publisher->m_dropped;
        if (dropped > publisher->m_droppedTold) {
            publisher->m_say(QCoreApplication::translate(
                                 "serve", "代理不可达期间，%1 条最早的 MQTT 消息因队列已满而丢弃。")
                                 .arg(dropped - publisher->m_droppedTold));
            publisher->m_droppedTold = dropped;
        }
        publisher->m_connected = true;
        publisher->m_answered = true;
        publisher->drainLocked();
    }
}

void MqttPublisher::onDisconnect(mosquitto*, void* self, int rc)
{
    auto* publisher = static_cast<MqttPublisher*>(self);
    // A try that never got through is said by the loop, not as a lost connection.
    const bool wasConnected = publisher->m_connected.exchange(false);
    if (rc != 0 && wasConnected && !publisher->m_toldAway.exchange(true))
        publisher->m_say(
            QCoreApplication::translate(
                "serve", "与 MQTT 代理 %1:%2 的连接已断开。将继续重试，消息在队列中等待。")
                .arg(publisher->m_plan.host)
                .arg(publisher->m_plan.port));
}

void MqttPublisher::onPublish(mosquitto*, void* self, int mid)
{
    auto* publisher = static_cast<MqttPublisher*>(self);
    std::lock_guard lock(publisher->m_mutex);
    auto& unacked = publisher->m_unacked;
    const auto acknowledged = std::find_if(unacked.begin(), unacked.end(),
                                           [mid](const auto& entry) { return entry.first == mid; });
    if (acknowledged != unacked.end())
        unacked.erase(acknowledged);
    publisher->drainLocked();
}

void MqttPublisher::stop(std::chrono::milliseconds limit)
{
    if (!m_client || !m_loop.joinable())
        return;
    publish({ServiceTopic(m_plan.topicPrefix, m_plan.clientId), kOffline, true});
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && m_connected &&
           (queued() > 0 || unacknowledged() > 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (const std::size_t left = queued() + unacknowledged(); left > 0)
        m_say(QCoreApplication::translate("serve", "停止时仍有 %1 条 MQTT 消息未送达代理。")
                  .arg(left));
    mosquitto_disconnect(m_client);
    endLoop();
}

} // namespace vx16t::serve
