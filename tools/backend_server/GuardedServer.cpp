// The guarded HTTP layer (see GuardedServer.h). It replaces httplib's connection loop with one
// whose stream reads against a per-request deadline; parsing and routing stay httplib's.
#include "tools/backend_server/GuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/log/Log.h"

namespace mb::backend {

namespace {

using Clock = std::chrono::steady_clock;

thread_local bool tCloseAfter = false;

// Waits are cut in slices so a stopping server is noticed within one.
constexpr std::chrono::milliseconds kSlice{50};

// Waits until `sock` has `events` (true) or the time is up or the server stops (false).
bool WaitFor(int sock, short events, Clock::time_point until, const std::atomic<socket_t>& listening) {
    for (;;) {
        if (listening == INVALID_SOCKET) return false;
        const auto now = Clock::now();
        if (now >= until) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        pollfd p{sock, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min(left, kSlice).count()) + 1);
        if (r > 0) return true;  // ready, hung up or failed: the next read or write tells which
        if (r < 0 && errno != EINTR) return false;
    }
}

void AddressOf(const sockaddr_storage& addr, std::string& ip, int& port) {
    char host[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
        port = ntohs(in->sin6_port);
    }
    ip = host;
}

void PeerOf(int sock, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    ip.clear();
    port = 0;
    if (::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &length) == 0) AddressOf(addr, ip, port);
}

// One connection's stream: buffered reads that fail once the request's deadline has passed.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int sock, const std::atomic<socket_t>& listening, std::chrono::milliseconds answerTimeout)
        : sock_(sock), listening_(listening), answerTimeout_(answerTimeout) {}

    void StartRequest(Clock::time_point deadline) {
        readDeadline_ = deadline;
        writeDeadline_.reset();
    }

    bool is_readable() const override {
        return offset_ < size_ || WaitFor(sock_, POLLIN, readDeadline_, listening_);
    }
    bool is_writable() const override {
        if (!writeDeadline_) writeDeadline_ = Clock::now() + answerTimeout_;
        return WaitFor(sock_, POLLOUT, *writeDeadline_, listening_);
    }
    ssize_t read(char* ptr, size_t size) override {
        if (offset_ >= size_) {
            if (!WaitFor(sock_, POLLIN, readDeadline_, listening_)) return -1;
            ssize_t n = 0;
            do {
                n = ::recv(sock_, buffer_, sizeof buffer_, 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) return n;
            offset_ = 0;
            size_ = static_cast<size_t>(n);
        }
        const size_t take = std::min(size, size_ - offset_);
        std::memcpy(ptr, buffer_ + offset_, take);
        offset_ += take;
        return static_cast<ssize_t>(take);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n = 0;
        do {
            n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { PeerOf(sock_, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        ip.clear();
        port = 0;
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &length) == 0) AddressOf(addr, ip, port);
    }
    socket_t socket() const override { return sock_; }

private:
    int sock_;
    const std::atomic<socket_t>& listening_;
    std::chrono::milliseconds answerTimeout_;
    Clock::time_point readDeadline_{};
    mutable std::optional<Clock::time_point> writeDeadline_;
    char buffer_[4096];
    size_t offset_ = 0;
    size_t size_ = 0;
};

// After an answer that left the body unread: stop sending and take in (bounded) what the peer still
// sends, so closing does not reset the connection before the peer has read the answer.
void Linger(int sock) {
    ::shutdown(sock, SHUT_WR);
    const auto until = Clock::now() + std::chrono::seconds(1);
    static const std::atomic<socket_t> open{0};
    char sink[16384];
    size_t drained = 0;
    while (drained < (8u << 20) && WaitFor(sock, POLLIN, until, open)) {
        const ssize_t n = ::recv(sock, sink, sizeof sink, 0);
        if (n <= 0) break;
        drained += static_cast<size_t>(n);
    }
}

void RefuseBusy(int sock) {
    static const std::string body = R"({"error":"too many connections from this address"})";
    static const std::string answer = "HTTP/1.1 503 Service Unavailable\r\n"
                                      "Content-Type: application/json; charset=utf-8\r\n"
                                      "Content-Length: " + std::to_string(body.size()) + "\r\n"
                                      "Connection: close\r\n\r\n" + body;
    // Best effort and never waiting: a refused peer gets no thread time.
    (void)::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

void GuardedServer::CloseAfterThisAnswer() { tCloseAfter = true; }

int GuardedServer::OpenConnections(const std::string& peer) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(peer);
    return it == open_.end() ? 0 : it->second;
}

bool GuardedServer::Admit(const std::string& peer) {
    std::lock_guard lock(mutex_);
    int& count = open_[peer];
    if (count >= limits_.perPeer) return false;
    ++count;
    return true;
}

void GuardedServer::Leave(const std::string& peer) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(peer);
    if (it != open_.end() && --it->second <= 0) open_.erase(it);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    std::string peer;
    int port = 0;
    PeerOf(sock, peer, port);
    bool ret = false;
    if (Admit(peer)) {
        DeadlineStream stream(sock, svr_sock_, limits_.requestTimeout);
        size_t left = keep_alive_max_count_;
        while (left > 0 && WaitFor(sock, POLLIN, Clock::now() + limits_.idleTimeout, svr_sock_)) {
            stream.StartRequest(Clock::now() + limits_.requestTimeout);
            tCloseAfter = false;
            bool closed = false;
            ret = process_request(stream, left == 1, closed, nullptr);
            if (!ret || closed || tCloseAfter) break;
            --left;
        }
        if (tCloseAfter) Linger(sock);
        Leave(peer);
    } else {
        RefuseBusy(sock);
        // One line per burst, not one per refused connection.
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
        int64_t last = lastRefusalLog_.load();
        if (now - last >= 10 && lastRefusalLog_.compare_exchange_strong(last, now)) {
            log::Warning("backend: refusing connections from " + peer + ": " + std::to_string(limits_.perPeer) +
                         " already open");
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ret;
}

} // namespace mb::backend
