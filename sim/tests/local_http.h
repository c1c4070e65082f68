// Plain HTTP/1.0 requests to 127.0.0.1, for the tests of the media server.
#pragma once

#include <arpa/inet.h>
#include <strings.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <string>

// A connection to 127.0.0.1:port, with a receive buffer of that many bytes when one is given
// (a client that reads little at a time); -1 when nothing listens.
inline int LocalConnect(int port, int receiveBuffer = 0) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd >= 0 && receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// The whole answer (status line, head and body) to a request of method for target with the
// given head lines (each ending in "\r\n") beside Host; empty when nothing listens.  With a
// limit, a wait for the server longer than limitSeconds ends the answer where it stands.
inline std::string LocalHttpRequest(int port, const std::string& method, const std::string& target,
                                    const std::string& lines = "", int limitSeconds = 0) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd >= 0 && limitSeconds > 0) {
    timeval tv{limitSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (fd >= 0) close(fd);
    return "";
  }
  const std::string req = method + " " + target + " HTTP/1.0\r\nHost: localhost\r\n" + lines + "\r\n";
  if (send(fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) {
    close(fd);
    return "";
  }
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return out;
}

// The status line of the answer to a request head written byte for byte (what a client such
// as curl never sends); empty when nothing listens.
inline std::string LocalHttpRawStatus(int port, const std::string& head) {
  const int fd = LocalConnect(port);
  if (fd < 0) return "";
  send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return out.substr(0, out.find("\r\n"));
}

inline std::string LocalHttpGet(int port, const std::string& target, int limitSeconds = 0) {
  return LocalHttpRequest(port, "GET", target, "", limitSeconds);
}

// The value of the head field name (any case) of an answer; empty when it has none.
inline std::string LocalHttpField(const std::string& answer, const std::string& name) {
  const std::string head = answer.substr(0, answer.find("\r\n\r\n"));
  for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
    const size_t end = std::min(head.find("\r\n", at + 2), head.size());
    const std::string line = head.substr(at + 2, end - at - 2);
    if (line.size() > name.size() && line[name.size()] == ':' &&
        strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
      const size_t value = line.find_first_not_of(' ', name.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return "";
}

// The body of an answer.
inline std::string LocalHttpBody(const std::string& answer) {
  const size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? "" : answer.substr(at + 4);
}
