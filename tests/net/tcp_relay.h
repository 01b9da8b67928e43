// A loopback TCP relay between a client and a server that can corrupt the
// server's stream on demand, to show how a client survives garbage, or hold
// it back, to make a reply arrive late.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

namespace lvtest {

class TcpRelay {
 public:
  explicit TcpRelay(int targetPort) : target_(targetPort) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listen_, 8);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~TcpRelay() {
    stop_ = true;
    thread_.join();
    for (auto &p : pairs_) {
      ::close(p.client);
      ::close(p.server);
    }
    ::close(listen_);
  }
  int port() const { return port_; }
  // The next bytes from the server to any client are preceded by garbage.
  void Corrupt() { corrupt_ = true; }
  int connections() const { return accepted_.load(); }
  // While held, nothing from the server is read or passed on.
  void Hold(bool held) { hold_ = held; }
  long serverBytes() const { return serverBytes_.load(); }

 private:
  struct Pair {
    int client;
    int server;
    bool clientDone = false;  // the client side ended (or failed)
    bool serverDone = false;
  };

  void Run() {
    std::vector<uint8_t> buffer(65536);
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      for (auto &p : pairs_) {
        fds.push_back({p.clientDone ? -1 : p.client, POLLIN, 0});
        fds.push_back({p.serverDone || hold_ ? -1 : p.server, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
      const size_t polled = pairs_.size();  // pairs accepted below were not polled
      if (fds[0].revents & POLLIN) Accept();
      for (size_t i = 0; i < polled; ++i) {
        Pair &p = pairs_[i];
        const short ended = POLLIN | POLLHUP | POLLERR;
        if (fds[1 + 2 * i].revents & ended) p.clientDone |= !Forward(p.client, p.server, buffer, false);
        if (fds[2 + 2 * i].revents & ended) p.serverDone |= !Forward(p.server, p.client, buffer, true);
      }
      // Pairs whose both sides ended are closed, so nothing spins on them.
      for (size_t i = pairs_.size(); i-- > 0;) {
        if (pairs_[i].clientDone && pairs_[i].serverDone) {
          ::close(pairs_[i].client);
          ::close(pairs_[i].server);
          pairs_.erase(pairs_.begin() + static_cast<long>(i));
        }
      }
    }
  }
  void Accept() {
    int client = ::accept(listen_, nullptr, nullptr);
    if (client < 0) return;
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(target_));
    if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
      ::close(client);
      ::close(server);
      return;
    }
    pairs_.push_back({client, server});
    ++accepted_;
  }
  // False when `from` has ended: its peer is told and it is polled no more.
  bool Forward(int from, int to, std::vector<uint8_t> &buffer, bool fromServer) {
    ssize_t n = ::recv(from, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (n <= 0) {
      ::shutdown(to, SHUT_WR);
      return false;
    }
    if (fromServer && corrupt_.exchange(false)) {
      std::vector<uint8_t> junk(96, 0xA5);
      ::send(to, junk.data(), junk.size(), MSG_NOSIGNAL);
    }
    ::send(to, buffer.data(), static_cast<size_t>(n), MSG_NOSIGNAL);
    if (fromServer) serverBytes_ += n;
    return true;
  }

  int target_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> corrupt_{false};
  std::atomic<bool> hold_{false};
  std::atomic<long> serverBytes_{0};
  std::atomic<int> accepted_{0};
  std::vector<Pair> pairs_;
  std::thread thread_;
};

}  // namespace lvtest
