// The floors for round trips through lvserver: a 64-byte message echoed by a
// thread over plain TCP on loopback, Nagle off on both ends; and the same
// message relayed between two clients by a thread that sleeps in epoll, as a
// chat line crosses a server.
#pragma once

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

inline void TcpEchoRoundTrip(benchmark::State &state) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
  ::listen(listener, 1);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
  std::thread echo([listener] {
    int c = ::accept(listener, nullptr, nullptr);
    int one = 1;
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char buffer[256];
    ssize_t n;
    while ((n = ::recv(c, buffer, sizeof buffer, 0)) > 0) ::send(c, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
    ::close(c);
  });
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  char message[64] = "ping";
  for (auto _ : state) {
    ::send(s, message, sizeof message, MSG_NOSIGNAL);
    size_t got = 0;
    while (got < sizeof message) {
      ssize_t n = ::recv(s, message + got, sizeof message - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
  }
  ::close(s);
  echo.join();
  ::close(listener);
}

namespace tcp_floor {

inline int LoopbackListener(sockaddr_in *address) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  address->sin_family = AF_INET;
  address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address->sin_port = 0;
  ::bind(listener, reinterpret_cast<sockaddr *>(address), sizeof *address);
  ::listen(listener, 2);
  socklen_t len = sizeof *address;
  getsockname(listener, reinterpret_cast<sockaddr *>(address), &len);
  return listener;
}

inline void NoDelay(int s) {
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Waits for a whole message the way lv_wait(0) does: a poll that never
// sleeps, asked again until the socket is readable, then one read.
inline bool SpinReceive(int s, char *message, size_t size) {
  size_t got = 0;
  while (got < size) {
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) continue;
    ssize_t n = ::recv(s, message + got, size - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace tcp_floor

// A says, the relay passes it to B, B answers, the relay passes that to A:
// the path of a chat line and its answer through lvserver, without the
// protocol's work at either end.
inline void TcpRelayRoundTrip(benchmark::State &state) {
  using namespace tcp_floor;
  sockaddr_in a{};
  int listener = LoopbackListener(&a);
  std::thread relay([listener] {
    int peers[2] = {::accept(listener, nullptr, nullptr), ::accept(listener, nullptr, nullptr)};
    int poller = epoll_create1(0);
    for (int i = 0; i < 2; ++i) {
      NoDelay(peers[i]);
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.u32 = static_cast<uint32_t>(i);
      epoll_ctl(poller, EPOLL_CTL_ADD, peers[i], &e);
    }
    char buffer[256];
    for (bool open = true; open;) {
      epoll_event ready[2];
      const int count = epoll_wait(poller, ready, 2, -1);
      for (int i = 0; i < count && open; ++i) {
        const uint32_t from = ready[i].data.u32;
        ssize_t n = ::recv(peers[from], buffer, sizeof buffer, 0);
        open = n > 0 && ::send(peers[1 - from], buffer, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
      }
    }
    ::close(poller);
    ::close(peers[0]);
    ::close(peers[1]);
  });
  int ends[2];
  for (int &end : ends) {
    end = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(end, reinterpret_cast<sockaddr *>(&a), sizeof a);
    NoDelay(end);
  }
  char message[64] = "ping";
  for (auto _ : state) {
    ::send(ends[0], message, sizeof message, MSG_NOSIGNAL);
    if (!SpinReceive(ends[1], message, sizeof message)) break;
    ::send(ends[1], message, sizeof message, MSG_NOSIGNAL);
    if (!SpinReceive(ends[0], message, sizeof message)) break;
  }
  ::close(ends[0]);
  ::close(ends[1]);
  relay.join();
  ::close(listener);
}
