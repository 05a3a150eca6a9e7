/*
 * Reads the command line and the configuration, then runs one poller per configured line until a
 * signal ends it. Pollers hand their results to a fanout over the metrics, the broker's sink or
 * both, as configured. Set-up runs from sinks to pollers, and the stop runs the other way, pollers
 * before publisher. In between, the calling thread waits for a signal and passes the publisher's
 * state to the metrics.
 */
#include "serve/service.h"

#include "lang/language.h"
#include "serve/brokersink.h"
#include "serve/config.h"
#include "serve/metrics.h"
#include "serve/mqttpublisher.h"
#include "serve/poller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <pthread.h>

namespace vx16t::serve {

namespace {

// One line on stderr (the journal, under systemd) for each message, from any thread.
void say(const QString& message)
{
    static std::mutex mutex;
    const QByteArray line = "vx16t-serve: " + message.toLocal8Bit() + '\n';
    // Held over both write and flush, so that messages from different threads do not mix.
    std::lock_guard lock(mutex);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

// How often the service's own health (the broker's link) reaches the metrics.
constexpr timespec kHealthEvery{1, 0};

} // namespace

int Main(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "serve", "按配置文件轮询工厂的每条线路，把温度发布到 MQTT 代理并在 /metrics 上提供给 "
                 "Prometheus。在收到 SIGTERM 或 SIGINT 时停止。"));
    const QCommandLineOption configOption(
        QStringLiteral("config"),
        QCoreApplication::translate(
            "serve", "配置文件 (JSON): 线路、站地址、间隔和 MQTT 代理；密码只在此文件中给出。"),
        QStringLiteral("file"));
    const QCommandLineOption metricsOption(
        QStringLiteral("metrics"),
        QCoreApplication::translate(
            "serve",
            "在 <host:port> 上提供 /metrics (例如 127.0.0.1:9464)；代替配置中的 \"metrics\"。"),
        QStringLiteral("host:port"));
    parser.addOption(configOption);
    parser.addOption(metricsOption);
    parser.addOption(LanguageOption());
    parser.addHelpOption();
    parser.addVersionOption();
    // parse() only reports, where process() would end the program itself; errors can so go through
    // say() with kExitUsage, and help and version are answered by hand below.
    if (!parser.parse(arguments)) {
        say(parser.errorText());
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return kExitOk;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("vx16t-serve %s\n", VX16T_VERSION);
        return kExitOk;
    }
    if (!parser.positionalArguments().isEmpty()) {
        say(QCoreApplication::translate("serve", "多余的参数: %1")
                .arg(parser.positionalArguments().join(' ')));
        return kExitUsage;
    }
    if (!parser.isSet(configOption)) {
        say(QCoreApplication::translate("serve", "缺少 --config <file>"));
        return kExitUsage;
    }
    QString error;
    auto config = LoadServeConfig(parser.value(configOption), &error);
    if (!config) {
        say(error);
        return kExitUsage;
    }
    // Done before the check for somewhere to publish, so --metrics alone is enough when the file
    // names no broker.
    if (parser.isSet(metricsOption))
        config->metrics = parser.value(metricsOption);
    if (config->mqtt.host.isEmpty() && config->metrics.isEmpty()) {
        say(QCoreApplication::translate(
            "serve", "无处发布: 请在配置中给出 \"mqtt\" 的 \"host\"，或给出 --metrics"));
        return kExitUsage;
    }

    // SIGTERM and SIGINT are taken by this thread alone, with sigtimedwait below: every thread
    // started from here on (the lines', the broker client's, the metrics server's) has them
    // blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // A new thread inherits this mask, so it must be set before the metrics, the publisher or the
    // pollers start. A signal that comes during set-up stays pending until the first sigtimedwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a broker or scraper gone mid-write is an error, not death

    std::vector<PollSink*> sinks;
    // Exists even when it is not served, as the loop below reports the broker's state to it either
    // way.
    Metrics metrics;
    if (!config->metrics.isEmpty()) {
        if (!metrics.serve(config->metrics, &error)) {
            say(error);
            return kExitFailed;
        }
        // The host is all that stands before the last colon, so [::1]:9464 gives [::1]; the port
        // shown is the one metrics reports as bound.
        say(QCoreApplication::translate("serve", "在 http://%1/metrics 上提供指标。")
                .arg(config->metrics.section(':', 0, -2) + ':' +
                     QString::number(metrics.boundPort())));
        sinks.push_back(&metrics);
    }
    std::unique_ptr<MqttPublisher> publisher;
    std::unique_ptr<BrokerSink> broker;
    if (!config->mqtt.host.isEmpty()) {
        publisher = std::make_unique<MqttPublisher>(config->mqtt, &say);
        if (!publisher->start(&error)) {
            say(error);
            return kExitFailed;
        }
        broker = std::make_unique<BrokerSink>(*config, *publisher);
        sinks.push_back(broker.get());
    }
    SinkFanout fanout(sinks);

    std::vector<std::unique_ptr<LinePoller>> pollers;
    for (const LinePlan& line : config->lines)
        pollers.push_back(std::make_unique<LinePoller>(line, fanout, &say));
    for (auto& poller : pollers)
        poller->start();
    say(QCoreApplication::translate("serve", "正在轮询 %1 条线路。").arg(pollers.size()));

    for (;;) {
        if (publisher)
            metrics.brokerState(publisher->isConnected(), publisher->queued(),
                                publisher->dropped());
        // A timeout gives -1, which matches neither signal, so the loop goes round and refreshes
        // the metrics.
        const int signal = sigtimedwait(&stopSignals, nullptr, &kHealthEvery);
        if (signal == SIGTERM || signal == SIGINT)
            break;
    }
    say(QCoreApplication::translate("serve", "正在停止..."));
    // All are asked before any is waited for, so the lines wind down side by side, not one after
    // another.
    for (auto& poller : pollers)
        poller->requestStop();
    for (auto& poller : pollers)
        poller->wait();
    // Stopped only once every poller has ended, so none can still hand over a result.
    if (publisher)
        publisher->stop(std::chrono::seconds(5));
    say(QCoreApplication::translate("serve", "已停止。"));
    return kExitOk;
}

} // namespace vx16t::serve
