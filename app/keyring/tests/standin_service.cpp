#include "standin_service.h"

#include <utility>

namespace {

// Takes over a floating `arguments` whether or not the call goes out: GDBus consumes it when
// sending, and without a bus it is sunk and released here. The caller owns the reply, which is
// null after an error or five seconds.
GVariant* callStandIn(const char* method, GVariant* arguments) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        if (arguments)
            g_variant_unref(g_variant_ref_sink(arguments));
        return nullptr;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/dev/hourward/StandIn", "dev.hourward.StandIn", method,
        arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    g_object_unref(bus);
    return reply;
}

} // namespace

StandInService::StandInService(QString script) : m_script(std::move(script)) {}

StandInService::~StandInService() {
    stop();
}

bool StandInService::start() {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), {m_script});
    return m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "ready";
}

void StandInService::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool StandInService::steer(const char* method, GVariant* argument) {
    // A D-Bus call body has to be a tuple, so even a single argument is wrapped in one.
    GVariant* reply = callStandIn(method, argument ? g_variant_new_tuple(&argument, 1) : nullptr);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

int StandInService::prompts() {
    return count("Prompts");
}

int StandInService::promptsWaiting() {
    return count("PromptsWaiting");
}

int StandInService::count(const char* method) {
    GVariant* reply = callStandIn(method, nullptr);
    if (!reply)
        return -1;
    guint32 count = 0;
    g_variant_get(reply, "(u)", &count);
    g_variant_unref(reply);
    return static_cast<int>(count);
}
