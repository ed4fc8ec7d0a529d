#include "app/services/connectivity/network_route_monitor.h"

#include <QFile>
#include <QList>
#include <QSocketNotifier>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvo {

namespace {

constexpr unsigned kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned kRouteReject = 0x0200;  // RTF_REJECT

QList<QByteArray> fieldsOf(const QByteArray& line)
{
    return line.simplified().split(' ');
}

// Iface Destination Gateway Flags RefCnt Use Metric Mask ... (hexadecimal, after a header line).
bool ipv4Default(const QByteArray& table)
{
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = fieldsOf(lines[i]);
        if (fields.size() < 8) continue;
        bool ok = false;
        const unsigned flags = fields[3].toUInt(&ok, 16);
        if (ok && fields[1].toUInt(nullptr, 16) == 0 && fields[7].toUInt(nullptr, 16) == 0 && (flags & kRouteUp) &&
            !(flags & kRouteReject))
            return true;
    }
    return false;
}

// Destination, its prefix length, source, its prefix length, next hop, metric,
// references, use, flags, device (hexadecimal, no header).
bool ipv6Default(const QByteArray& table)
{
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = fieldsOf(line);
        if (fields.size() < 10) continue;
        bool ok = false;
        const unsigned flags = fields[8].toUInt(&ok, 16);
        if (ok && fields[0].count('0') == fields[0].size() && fields[1].toUInt(nullptr, 16) == 0 &&
            fields[9] != "lo" && (flags & kRouteUp) && !(flags & kRouteReject))
            return true;
    }
    return false;
}

QByteArray readTable(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

NetworkRouteMonitor::NetworkRouteMonitor(QObject* parent) : QObject(parent)
{
    // A change comes as a burst of messages (a link, its addresses, its routes): read once it has settled.
    settling_.setSingleShot(true);
    settling_.setInterval(kSettleMs);
    connect(&settling_, &QTimer::timeout, this, &NetworkRouteMonitor::settle);
}

NetworkRouteMonitor::~NetworkRouteMonitor()
{
    delete notifier_;
    if (socket_ >= 0) ::close(socket_);
}

bool NetworkRouteMonitor::start()
{
    if (socket_ >= 0) return true;
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return false;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return false;
    }
    socket_ = fd;
    usable_ = hasDefaultRoute();
    notifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &NetworkRouteMonitor::drain);
    return true;
}

void NetworkRouteMonitor::drain()
{
    // What the messages say is read from the tables afterwards: only their coming matters.
    char buffer[8192];
    while (::recv(socket_, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) {
    }
    settling_.start();
}

void NetworkRouteMonitor::settle()
{
    const bool usable = hasDefaultRoute();
    if (usable == usable_) return;
    usable_ = usable;
    emit usableChanged(usable);
}

bool NetworkRouteMonitor::hasDefaultRoute(const QByteArray& ipv4Routes, const QByteArray& ipv6Routes)
{
    return ipv4Default(ipv4Routes) || ipv6Default(ipv6Routes);
}

bool NetworkRouteMonitor::hasDefaultRoute()
{
    return hasDefaultRoute(readTable("/proc/net/route"), readTable("/proc/net/ipv6_route"));
}

}  // namespace orvo
