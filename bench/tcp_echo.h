// The floor for round trips through lvserver: a 64-byte message echoed by a
// thread over plain TCP on loopback, Nagle off on both ends.
#pragma once

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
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
