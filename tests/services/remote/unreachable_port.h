// A loopback TCP port nobody listens on, for tests of a server that cannot be
// reached: a connection to it is refused at once. The port stays bound,
// without listening, as long as the test process runs, so nothing started
// beside the test (another test, a server it starts) is handed the port
// meanwhile, as it could be a port that was only looked up and released.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace orvo::test {

// The same port for the whole run; fails the test when none could be bound.
[[nodiscard]] inline int unreachablePort()
{
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
        return int(ntohs(address.sin_port));  // the socket is left open on purpose
    }();
    // Port 0 would mean "the default port" to a client: never hand it out quietly.
    if (port == 0) ADD_FAILURE() << "no loopback port could be bound";
    return port;
}

}  // namespace orvo::test
