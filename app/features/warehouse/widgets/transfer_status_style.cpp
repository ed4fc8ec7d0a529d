#include "app/features/warehouse/widgets/transfer_status_style.h"

namespace orvo {

QColor TransferStatusStyle::color(const QString& status)
{
    if (status == QLatin1String("completed")) return QColor(0x4C, 0xAF, 0x50);
    if (status == QLatin1String("received")) return QColor(0x21, 0x96, 0xF3);
    if (status == QLatin1String("in_transit")) return QColor(0xFF, 0x98, 0x00);
    if (status == QLatin1String("approved")) return QColor(0x00, 0x96, 0x88);
    if (status == QLatin1String("requested")) return QColor(0xFF, 0xC1, 0x07);
    if (status == QLatin1String("cancelled")) return QColor(0xF4, 0x43, 0x36);
    return QColor(0x9E, 0x9E, 0x9E);  // draft, partial_received and anything else
}

QString TransferStatusStyle::cardChipText(const QString& status)
{
    return status.toUpper().replace(QLatin1Char('_'), QLatin1Char(' '));
}

std::vector<TransferStatusStyle::Action> TransferStatusStyle::actions(const QString& status)
{
    using Kind = Action::Kind;
    const QColor blueFill(0xE3, 0xF2, 0xFD);
    std::vector<Action> list;
    if (status == QLatin1String("draft")) {
        list.push_back({QStringLiteral("Request"), QStringLiteral("requested"), Kind::status, QColor(0xFF, 0xF8, 0xE1),
                        QColor(0xFF, 0xA0, 0x00), 0xe163});
    } else if (status == QLatin1String("requested")) {
        list.push_back({QStringLiteral("Approve"), QStringLiteral("approved"), Kind::status, QColor(0xE0, 0xF2, 0xF1),
                        QColor(0x00, 0x96, 0x88), 0xe86c});
    } else if (status == QLatin1String("approved")) {
        list.push_back({QStringLiteral("Ship"), QStringLiteral("in_transit"), Kind::status, QColor(0xFF, 0xF3, 0xE0),
                        QColor(0xFF, 0x98, 0x00), 0xe558});
    } else if (status == QLatin1String("in_transit")) {
        list.push_back({QStringLiteral("Partial"), QString(), Kind::partialReceive, blueFill, QColor(0x21, 0x96, 0xF3),
                        0xe1a1});
        list.push_back({QStringLiteral("Received"), QStringLiteral("received"), Kind::status, blueFill,
                        QColor(0x19, 0x76, 0xD2), 0xe53b});
    } else if (status == QLatin1String("partial_received")) {
        list.push_back({QStringLiteral("Receive All"), QStringLiteral("received"), Kind::status, blueFill,
                        QColor(0x19, 0x76, 0xD2), 0xe53b});
    } else if (status == QLatin1String("received")) {
        list.push_back({QStringLiteral("Complete"), QStringLiteral("completed"), Kind::status, QColor(0xE8, 0xF5, 0xE9),
                        QColor(0x4C, 0xAF, 0x50), 0xe877});
    }
    static const QStringList cancellable{QStringLiteral("draft"), QStringLiteral("requested"),
                                         QStringLiteral("approved"), QStringLiteral("in_transit")};
    if (cancellable.contains(status)) {
        list.push_back({QStringLiteral("Cancel"), QString(), Kind::cancel, QColor(0xFF, 0xEB, 0xEE),
                        QColor(0xF4, 0x43, 0x36), 0xe5c9});
    }
    return list;
}

}  // namespace orvo
