// A desktop notification through the freedesktop notification service: over the session bus
// with libdbus when the build has it, else through "notify-send" when it is on the PATH (run
// with an argument vector, never a shell). Without a session bus nothing is started to get one.
#include "platform/sdk/LocalNotifications.h"

#include "platform/log/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#if MB_HAVE_DBUS
#include <dbus/dbus.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mb::sdk {

namespace {

constexpr const char* kAppName = "mergebox";

#if MB_HAVE_DBUS

// Only an address the session names: libdbus would otherwise try to launch a bus of its own.
bool SendOverBus(const std::string& title, const std::string& text) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return false;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address, &error);
    if (!connection) {
        dbus_error_free(&error);
        return false;
    }
    bool sent = false;
    // A bus with nobody serving notifications offers none: the message would go nowhere.
    if (dbus_bus_register(connection, &error) && dbus_bus_name_has_owner(connection, "org.freedesktop.Notifications", &error)) {
        DBusMessage* message = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                            "org.freedesktop.Notifications", "Notify");
        if (message) {
            const char* app = kAppName;
            const dbus_uint32_t replaces = 0;
            const char* icon = "";
            const char* summary = title.c_str();
            const char* body = text.c_str();
            const dbus_int32_t timeout = -1;
            DBusMessageIter args, actions, hints;
            dbus_message_iter_init_append(message, &args);
            bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
                      dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
                      dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
                      dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary) &&
                      dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
            ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
                 dbus_message_iter_close_container(&args, &actions);
            ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
                 dbus_message_iter_close_container(&args, &hints);
            ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
            if (ok) {
                // No answer is awaited: the frame must not wait on the desktop.
                dbus_message_set_no_reply(message, TRUE);
                sent = dbus_connection_send(connection, message, nullptr);
                dbus_connection_flush(connection);
            }
            dbus_message_unref(message);
        }
    }
    dbus_error_free(&error);
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return sent;
}

#else

std::filesystem::path FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string all(path);
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = std::min(all.find(':', start), all.size());
        const std::string folder = all.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/') {
            const std::filesystem::path candidate = std::filesystem::path(folder) / program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool SendThroughProgram(const std::string& title, const std::string& text) {
    static const std::filesystem::path program = FindOnPath("notify-send");
    if (program.empty()) return false;
    const std::string name = std::string("--app-name=") + kAppName;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // "--" keeps a text that starts with a dash from reading as an option.
        const char* argv[] = {program.c_str(), name.c_str(), "--", title.c_str(), text.c_str(), nullptr};
        ::execv(program.c_str(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#endif

} // namespace

bool ShowDesktopNotification(const std::string& title, const std::string& text) {
#if MB_HAVE_DBUS
    const bool shown = SendOverBus(title, text);
#else
    const bool shown = SendThroughProgram(title, text);
#endif
    static std::atomic<bool> warned{false};
    if (!shown && !warned.exchange(true)) {
        log::Warning("the desktop offers no notification service; reminders are only recorded");
    }
    return shown;
}

} // namespace mb::sdk
