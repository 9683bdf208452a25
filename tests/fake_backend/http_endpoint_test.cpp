// The fake's HTTP services answer without Nagle's delay: an answer leaves as two writes (head,
// then body), and with the algorithm on the body waited for the client's delayed acknowledgement
// of the head, about 40 ms on every request of a kept-alive connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <optional>

#include "support/fake_backend_fixture.h"

namespace velmora::test {
namespace {

int localPortOf(int fd, bool peer) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  const int result = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                          : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (result != 0 || address.sin_family != AF_INET) return -1;
  return ntohs(address.sin_port);
}

// The server's end of the connection from `clientPort` to `serverPort` (the fake runs in this
// process), or -1 while it has not been accepted.
int acceptedSocket(int serverPort, int clientPort) {
  for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
    bool ok = false;
    const int fd = name.toInt(&ok);
    if (ok && localPortOf(fd, false) == serverPort && localPortOf(fd, true) == clientPort) return fd;
  }
  return -1;
}

class HttpEndpointTest : public FakeBackendFixture {
 protected:
  // Whether the server's end of a fresh connection to `port` sends without delay; none when the
  // server let the connection go before it was seen.
  static std::optional<bool> serverSideNoDelay(int port) {
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::optional<bool> noDelay;
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
      // Half a request: the server keeps reading instead of closing an idle connection.
      const char partial[] = "GET /probe HTTP/1.1\r\n";
      (void)!write(client, partial, sizeof(partial) - 1);
      const int clientPort = localPortOf(client, false);
      int server = -1;
      pumpUntil([&] { return (server = acceptedSocket(port, clientPort)) >= 0; });
      int value = 0;
      socklen_t length = sizeof(value);
      if (server >= 0 && getsockopt(server, IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0 &&
          localPortOf(server, true) == clientPort)
        noDelay = value != 0;
    }
    close(client);
    return noDelay;
  }
};

TEST_F(HttpEndpointTest, EveryHttpServiceSendsItsAnswersWithoutNagleDelay) {
  const std::vector<std::pair<const char*, int>> services = {{"auth", authPort()}, {"files", filePort()}};
  for (const auto& [name, port] : services) {
    SCOPED_TRACE(name);
    std::optional<bool> noDelay;
    for (int attempt = 0; attempt < 5 && !noDelay; ++attempt) noDelay = serverSideNoDelay(port);
    ASSERT_TRUE(noDelay.has_value());
    EXPECT_TRUE(*noDelay);
  }
}

}  // namespace
}  // namespace velmora::test
