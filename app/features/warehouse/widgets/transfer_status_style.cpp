#include "app/features/warehouse/widgets/transfer_status_style.h"

#include "app/l10n/app_localizations.h"

namespace orvo {

namespace {

bool arabic() { return AppLocalizations::of().localeName() == QLatin1String("ar"); }

QString inLanguage(const char* english, const char* arabicText)
{
    return arabic() ? QString::fromUtf8(arabicText) : QString::fromUtf8(english);
}

// A known status's Arabic name; none for a status the program does not know,
// which keeps its stored form.
QString arabicStatus(const QString& status)
{
    static const std::pair<const char*, const char*> names[] = {
        {"draft", "مسودة"},       {"requested", "مطلوب"}, {"approved", "موافق عليه"}, {"in_transit", "قيد النقل"},
        {"partial_received", "مستلم جزئياً"}, {"received", "مستلم"}, {"completed", "مكتمل"}, {"cancelled", "ملغى"},
    };
    for (const auto& [key, name] : names)
        if (status == QLatin1String(key)) return QString::fromUtf8(name);
    return {};
}

}  // namespace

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
    if (const QString name = arabic() ? arabicStatus(status) : QString(); !name.isEmpty()) return name;
    return status.toUpper().replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString TransferStatusStyle::detailsChipText(const QString& status)
{
    if (const QString name = arabic() ? arabicStatus(status) : QString(); !name.isEmpty()) return name;
    return status.toUpper();
}

std::vector<TransferStatusStyle::Action> TransferStatusStyle::actions(const QString& status)
{
    using Kind = Action::Kind;
    const QColor blueFill(0xE3, 0xF2, 0xFD);
    std::vector<Action> list;
    if (status == QLatin1String("draft")) {
        list.push_back({inLanguage("Request", "طلب"), QStringLiteral("requested"), Kind::status, QColor(0xFF, 0xF8, 0xE1),
                        QColor(0xFF, 0xA0, 0x00), 0xe163});
    } else if (status == QLatin1String("requested")) {
        list.push_back({inLanguage("Approve", "موافقة"), QStringLiteral("approved"), Kind::status, QColor(0xE0, 0xF2, 0xF1),
                        QColor(0x00, 0x96, 0x88), 0xe86c});
    } else if (status == QLatin1String("approved")) {
        list.push_back({inLanguage("Ship", "شحن"), QStringLiteral("in_transit"), Kind::status, QColor(0xFF, 0xF3, 0xE0),
                        QColor(0xFF, 0x98, 0x00), 0xe558});
    } else if (status == QLatin1String("in_transit")) {
        list.push_back({inLanguage("Partial", "جزئي"), QString(), Kind::partialReceive, blueFill, QColor(0x21, 0x96, 0xF3),
                        0xe1a1});
        list.push_back({inLanguage("Received", "تم الاستلام"), QStringLiteral("received"), Kind::status, blueFill,
                        QColor(0x19, 0x76, 0xD2), 0xe53b});
    } else if (status == QLatin1String("partial_received")) {
        list.push_back({inLanguage("Receive All", "استلام الكل"), QStringLiteral("received"), Kind::status, blueFill,
                        QColor(0x19, 0x76, 0xD2), 0xe53b});
    } else if (status == QLatin1String("received")) {
        list.push_back({inLanguage("Complete", "إكمال"), QStringLiteral("completed"), Kind::status, QColor(0xE8, 0xF5, 0xE9),
                        QColor(0x4C, 0xAF, 0x50), 0xe877});
    }
    static const QStringList cancellable{QStringLiteral("draft"), QStringLiteral("requested"),
                                         QStringLiteral("approved"), QStringLiteral("in_transit")};
    if (cancellable.contains(status)) {
        list.push_back({inLanguage("Cancel", "إلغاء"), QString(), Kind::cancel, QColor(0xFF, 0xEB, 0xEE),
                        QColor(0xF4, 0x43, 0x36), 0xe5c9});
    }
    return list;
}

}  // namespace orvo
