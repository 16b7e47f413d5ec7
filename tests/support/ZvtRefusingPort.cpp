#include "ZvtRefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZvtTest {

ZvtRefusingPort::ZvtRefusingPort()
{
    // No SO_REUSEADDR: no other socket can bind the port while this one holds it.
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (_fd >= 0 && ::bind(_fd, reinterpret_cast<sockaddr *>(&address), length) == 0
        && ::getsockname(_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        _port = ntohs(address.sin_port);
    }
}

ZvtRefusingPort::~ZvtRefusingPort()
{
    if (_fd >= 0) {
        ::close(_fd);
    }
}

} // namespace ZvtTest
