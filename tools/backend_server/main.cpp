// mergebox-backend: serves the local backend over the REST protocols on loopback.
// Prints the bound port and the client settings, then serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/log/Log.h"
#include "tools/backend_server/BackendServer.h"

namespace {
void Usage() {
    std::cerr << "usage: mergebox-backend [--host 127.0.0.1] [--port 0] [--data-dir DIR]\n"
                 "                        [--remote-config FILE] [--no-rules] [--token-lifetime SECONDS]\n"
                 "                        [--max-body BYTES] [--max-depth LEVELS] [--threads N]\n"
                 "                        [--max-connections-per-peer N] [--request-timeout MS] [--api-key KEY]\n"
                 "                        [--log-requests]\n";
}
} // namespace

// Exit codes: 2 for a command line it can't use, 1 when the server fails to start, 0 after a
// signal has stopped it.
int main(int argc, char** argv) {
    mb::backend::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the current option's value and moves `i` onto it, so the loop's own `++i` then
        // lands on the next option: with `--port 8080` at 1 and 2, parsing goes on at 3. A missing
        // value ends the process from here, since a lambda can't return from main.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        // std::stoi and its kin throw on text without a leading number and on a value out of
        // range; both end in the usage text and exit code 2.
        try {
            if (arg == "--host") options.host = next();
            else if (arg == "--port") options.port = std::stoi(next());
            else if (arg == "--data-dir") options.dataDir = next();
            else if (arg == "--remote-config") options.remoteConfigFile = next();
            else if (arg == "--no-rules") options.enforceRules = false;
            else if (arg == "--token-lifetime") options.tokenLifetimeSeconds = std::stoll(next());
            else if (arg == "--max-body") options.maxBodyBytes = std::stoul(next());
            else if (arg == "--max-depth") options.maxJsonDepth = std::stoi(next());
            else if (arg == "--threads") options.threads = std::stoi(next());
            else if (arg == "--max-connections-per-peer") options.maxConnectionsPerPeer = std::stoi(next());
            else if (arg == "--request-timeout") options.requestTimeoutMs = std::stoi(next());
            else if (arg == "--api-key") options.apiKey = next();
            else if (arg == "--log-requests") options.logRequests = true;
            else {
                Usage();
                return 2;
            }
        } catch (const std::exception&) {
            Usage();
            return 2;
        }
    }
    // Port 0 passes, which is why the port printed below comes from the server and not from the
    // options.
    if (options.threads < 1 || options.port < 0 || options.port > 65535 || options.maxConnectionsPerPeer < 1 ||
        options.requestTimeoutMs < 1) {
        Usage();
        return 2;
    }

    // Signals are taken by sigwait below, not by whichever thread they hit.
    sigset_t signals;
    // The mask must be set before the server exists: new threads inherit it, and one started
    // earlier could still take SIGINT with its default action and end the process without Stop().
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    mb::backend::BackendServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        mb::log::Error("backend: " + error);
        return 1;
    }
    // std::endl flushes, so a program reading this through a pipe gets the port while the server
    // runs.
    std::cout << "mergebox-backend listening on " << options.host << ":" << server.Port() << "\n"
              << "port " << server.Port() << "\n"
              << "client settings: " << server.ClientSettings().dump() << std::endl;
    if (options.host != "127.0.0.1" && options.host != "localhost" && options.host != "::1") {
        mb::log::Warning("backend: serving beyond loopback on " + options.host);
    }
    int signal = 0;
    // A signal that came during startup is still pending and ends this wait at once. Stop() then
    // runs as ordinary code, free of the limits on signal handlers.
    sigwait(&signals, &signal);
    server.Stop();
    return 0;
}
