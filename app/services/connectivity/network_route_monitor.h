// Says when the machine gains or loses its way out: the kernel's routing
// messages (links, addresses, routes) heard on a netlink socket, settled for a
// moment, then whether a default route is left (IPv4 or IPv6), as GLib's
// network monitor decides. It stands in for Qt's network information, whose
// plug-ins are all loaded by the first use, one of them with GIO and GObject
// (2.5 MB resident at the login window, before any change is heard).
// UI thread; owned by its parent.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace orvo {

class NetworkRouteMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 300;

    explicit NetworkRouteMonitor(QObject* parent = nullptr);
    ~NetworkRouteMonitor() override;

    // Listens from now on; false (and nothing heard) when the kernel's
    // routing messages cannot be joined.
    [[nodiscard]] bool start();
    [[nodiscard]] bool isUsable() const { return usable_; }

    // Whether the routing tables, as /proc/net/route and /proc/net/ipv6_route
    // print them, hold a default route that is up (the loopback's refusal of
    // IPv6 traffic is none).
    [[nodiscard]] static bool hasDefaultRoute(const QByteArray& ipv4Routes, const QByteArray& ipv6Routes);
    // The same of this machine's tables now.
    [[nodiscard]] static bool hasDefaultRoute();

signals:
    // The way out came or went; an unchanged state is not repeated.
    void usableChanged(bool usable);

private:
    void drain();
    void settle();

    int socket_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer settling_;
    bool usable_ = false;
};

}  // namespace orvo
