#pragma once
// The connection to the plant's MQTT broker, through libmosquitto on a thread of its own. Messages
// are queued in the order given and handed to the broker (QoS 1) while connected; while it is
// away they wait in a bounded queue, the oldest dropped first when it is full (said once), so
// that each line's rows reach a subscriber in order after a reconnect. The broker holds a last
// will, "offline" retained on the service topic, for a service that dies.

#include "serve/config.h"
#include "serve/messages.h"
#include "serve/poller.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct mosquitto;

namespace vx16t::serve {

class MqttPublisher {
public:
    MqttPublisher(MqttPlan plan, Say say);
    ~MqttPublisher();
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    // Starts connecting (and reconnecting, with a growing pause) in the background. False with
    // the reason in `error` when the client cannot be set up (TLS files, options).
    bool start(QString* error);
    // Queues a message; never waits for the broker.
    void publish(Message message);
    // Says "offline" on the service topic, waits up to `limit` for the queue to reach the
    // broker, and disconnects.
    void stop(std::chrono::milliseconds limit);

    bool isConnected() const { return m_connected; }
    // Messages dropped from the full queue since the start.
    std::uint64_t dropped() const { return m_dropped; }
    std::size_t queued() const;

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onPublish(mosquitto*, void* self, int mid);
    void runLoop();
    // Ends runLoop() (after its connection's last traffic, a second at most) and waits for it.
    void endLoop();
    // Hands queued messages to the library while connected, oldest first (m_mutex held).
    void drainLocked();
    void drain();
    std::size_t unacknowledged() const;
    bool hand(const Message& message);

    static constexpr std::size_t kInFlight = 100; // handed to the library, not yet acknowledged

    MqttPlan m_plan;
    Say m_say;
    mosquitto* m_client = nullptr;
    std::thread m_loop; // runLoop(): connects, carries the traffic, reconnects
    std::mutex m_loopMutex;
    std::condition_variable m_loopWake;
    bool m_loopEnding = false;
    std::chrono::steady_clock::time_point m_endingSince;
    mutable std::mutex m_mutex;
    std::deque<Message> m_queue;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_answered{false}; // the broker took this try's connection
    // Handed to the library and not yet acknowledged, oldest first, by message id: after a lost
    // connection they go out again from here, ahead of the queue.
    std::deque<std::pair<int, Message>> m_unacked;
    std::atomic<std::uint64_t> m_dropped{0};
    bool m_toldFull = false;
    std::uint64_t m_droppedTold = 0; // m_dropped when the last count of them was said
    std::atomic<bool> m_toldAway{false};
};

} // namespace vx16t::serve
