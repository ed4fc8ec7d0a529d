// The sections of the document details page above its lines: header, date
// column, banners, linked returns, customer and delivery.
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/documents/pages/invoice_details_parts.h"
#include "app/features/documents/pages/invoice_details_text.h"

#include "app/data/app_database.h"
#include "app/data/queries/sync_hold_queries.h"
#include "app/features/documents/services/document_subscription_reader.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/recurring/services/recurrence_period.h"
#include "app/features/documents/widgets/return_dialog_look.h"
#include "app/l10n/bidi_text.h"
#include "app/models/order_type.h"
#include "app/theme/readable_tone.h"
#include "app/theme/app_theme.h"
#include "app/services/numbering/order_numbers.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {
namespace {

using invoice_details::readableOnTint;
using invoice_details::sectionText;
using invoice_details::tintedFrame;

// Both tables run in calendar order with twelve entries each, because monthOf() uses one
// zero-based index for either: index 2 is MAR here and the third name in the Arabic table.
constexpr const char* kDetailsMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char* kDetailsArabicMonths[] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                                "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};

QString monthOf(const QDate& date)
{
    // QDate::month() is 0 for an invalid date, which would index the tables at -1. The clamp turns
    // it into month 1, so such a date reads as JAN; a real March goes 3, then index 2, then MAR.
    const int month = std::clamp(date.month(), 1, 12) - 1;
    // The Arabic names are multi-byte UTF-8 and would come out garbled through fromLatin1; the
    // English ones are plain ASCII, so either conversion suits them.
    return detailsIsArabic() ? QString::fromUtf8(kDetailsArabicMonths[month]) : QString::fromLatin1(kDetailsMonths[month]);
}

// A plan whose stored unit is none of the four still shows what is stored.
QString planText(const DocumentSubscription& s)
{
    // periodValue is dereferenced below without a check, so call this only once hasPlan() has said
    // yes, as buildSubscriptionStrip() does.
    QString period;
    try {
        period = RecurrencePeriod::formatPeriod(*s.periodValue, s.periodUnit);
    } catch (const std::exception&) {
        // Reached when formatPeriod() throws. A value of 3 with the unit "fortnight" becomes "3
        // fortnight", and with a price list "Gold" the box reads "3 fortnight - Gold". The stored
        // unit goes in last, so a percent sign in it is never taken for a placeholder.
        period = QStringLiteral("%1 %2").arg(*s.periodValue).arg(s.periodUnit);
    }
    return period + QStringLiteral(" - ") + s.priceList;
}

// The kind of document as the till names it.
QString shownOrderType(OrderType type)
{
    return detailsIsArabic() ? orderTypeLabelArabic(type) : orderTypeLabel(type);
}

}  // namespace

// Builds the icon, title and rule that open a section. The widget has no parent, so the caller
// must put it in a layout, which then gives it an owner.
QWidget* InvoiceDetailsPage::sectionHeader(const QString& title, char16_t icon)
{
    const AppColors& colors = appColors();
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 8, 0, 0);
    row->addWidget(ReturnDialogLook::iconLabel(icon, colors.textSecondary, 18, header));
    const QColor text = AppTheme::current().isDark() ? colors.textSecondary : QColor(0xFF424242);
    row->addWidget(sectionText(title, header, QStringLiteral("font-weight: 600; color: %1;").arg(text.name())));
    auto* rule = new QFrame(header);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: %1;").arg(colors.divider.name()));
    // The stretch lets the rule take all the width left over by the icon and title.
    row->addWidget(rule, 1);
    return header;
}

// Builds the tinted head box: the type's icon, its name over the document number and, for a
// quotation no longer open, a chip with its state. The box comes back without a parent, for the
// caller to place.
QWidget* InvoiceDetailsPage::buildOrderHeader()
{
    // A till order on a dark card gets a heavier tint and border than the rest. buildDateColumn()
    // makes the same test, so change the two together or the header and the date box stop
    // matching.
    const bool strong = current_.orderType == OrderType::posOrder && AppTheme::current().isDark();
    const QColor color = accent();
    QFrame* box = tintedFrame(QStringLiteral("orderHeader"), color, strong ? 0.15 : 0.10, strong ? 0.40 : 0.25);
    auto* row = new QHBoxLayout(box);
    QFrame* square = tintedFrame(QStringLiteral("orderIcon"), color, strong ? 0.25 : 0.18, 0.0, box);
    auto* squareLayout = new QHBoxLayout(square);
    squareLayout->addWidget(ReturnDialogLook::iconLabel(ReturnDialogLook::typeIcon(current_.orderType), color, 22, square));
    row->addWidget(square);
    auto* texts = new QVBoxLayout;
    const bool rtl = isRightToLeft();
    // The alpha given to readableOnTint() has to equal the box's fill above (0.15 or 0.10). With
    // another value the tone would be judged against a background that is not the one painted.
    QLabel* type = sectionText(shownOrderType(current_.orderType), box,
                               QStringLiteral("font-weight: bold; font-size: 13pt; color: %1;")
                                   .arg(readableOnTint(color, color, strong ? 0.15 : 0.10).name()));
    QLabel* number = sectionText(figureInLine(QStringLiteral("#") + current_.number(), rtl), box,
                                 QStringLiteral("color: %1;").arg(appColors().textSecondary.name()));
    for (QLabel* label : {type, number}) {
        label->setAlignment(detailsStart(rtl));
        texts->addWidget(label);
    }
    // The stretch keeps the texts wide and pushes the state chip to the far end of the row.
    row->addLayout(texts, 1);
    // orderType says only that this is a quotation; whether it was cancelled or confirmed is told
    // by a suffix in the raw type. A quotation with neither suffix gets no chip.
    const QString raw = current_.rawOrderType;
    if (current_.orderType == OrderType::quotation &&
        (raw.contains(QLatin1String(kCancelledSuffix)) || raw.contains(QLatin1String(kConfirmedSuffix)))) {
        // Cancelled is tested alone and first, so a raw type holding both suffixes shows
        // CANCELLED.
        const bool cancelled = raw.contains(QLatin1String(kCancelledSuffix));
        const QColor c = cancelled ? appColors().error : appColors().success;
        // The style names %1 twice, for text and border; a single arg() fills both.
        row->addWidget(sectionText(cancelled ? detailsText("CANCELLED", "ملغي") : detailsText("CONFIRMED", "مؤكد"), box,
                                   QStringLiteral("font-weight: bold; color: %1; border: 1px solid %1;"
                                                  " border-radius: 6px; padding: 2px 8px;")
                                       .arg(c.name())));
    }
    return box;
}

// Stacks day, month, year and time in a narrow box. Returns that box alone, or a holder with the
// scheduled indicator below it when the document has a scheduled date.
QWidget* InvoiceDetailsPage::buildDateColumn()
{
    const bool strong = current_.orderType == OrderType::posOrder && AppTheme::current().isDark();
    QFrame* box = tintedFrame(QStringLiteral("dateColumn"), accent(), strong ? 0.18 : 0.12, strong ? 0.50 : 0.35);
    box->setFixedWidth(72);
    auto* column = new QVBoxLayout(box);
    const QDateTime date = current_.date;
    const auto centred = [&](const QString& text, const QString& style) {
        QLabel* label = sectionText(text, box, style);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    };
    // Pads the day to two digits: 5 shows as "05".
    centred(QStringLiteral("%1").arg(date.date().day(), 2, 10, QLatin1Char('0')),
            QStringLiteral("font-size: 20pt; font-weight: bold;"));
    centred(monthOf(date.date()), QStringLiteral("font-weight: 600;"));
    centred(QString::number(date.date().year()),
            QStringLiteral("color: %1;").arg(readableTone(appColors().textSecondary, appColors().surfaceContainer, 5.5).name()));
    centred(date.time().toString(QStringLiteral("HH:mm")),
            QStringLiteral("font-size: 8pt; background: %1; border-radius: 4px;").arg(appColors().surfaceContainer.name()));
    // This check also guards buildScheduledIndicator(), which dereferences scheduledDate without
    // looking.
    if (!current_.scheduledDate) return box;
    auto* holder = new QWidget;
    // Same width as the date box, so the box and the indicator under it line up. Adding the box to
    // the stack makes the holder its owner, and only the holder is returned.
    holder->setFixedWidth(72);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(box);
    stack->addWidget(buildScheduledIndicator(holder));
    return holder;
}

// Needs a scheduledDate. Besides the widget it sets scheduled_ and scheduledTip_, the texts behind
// scheduledText() and scheduledToolTip(), which therefore depend on this having run for the
// current document.
QWidget* InvoiceDetailsPage::buildScheduledIndicator(QWidget* parent)
{
    const QDateTime at = *current_.scheduledDate;
    const QString day = QStringLiteral("%1").arg(at.date().day(), 2, 10, QLatin1Char('0'));
    const QString time = at.time().toString(QStringLiteral("HH:mm"));
    const bool rtl = isRightToLeft();
    // Day 7 of March at 14:05 gives "Scheduled 07/MAR 14:05"; the Arabic pattern has spaces in
    // place of the slash. The figures go through figureInLine() so they keep their place inside
    // right-to-left text.
    scheduled_ = detailsText("Scheduled %1/%2 %3", "مجدول %1 %2 %3")
                     .arg(figureInLine(day, rtl), monthOf(at.date()), figureInLine(time, rtl));
    scheduledTip_ = detailsText("Originally scheduled for\n%1 %2 %3 at %4", "كان مجدولاً في\n%1 %2 %3 الساعة %4")
                        .arg(figureInLine(day, rtl), monthOf(at.date()),
                             figureInLine(QString::number(at.date().year()), rtl), figureInLine(time, rtl));
    const AppColors& colors = appColors();
    QFrame* box = tintedFrame(QStringLiteral("scheduledIndicator"), colors.warning, 0.12, 0.5, parent);
    box->setToolTip(scheduledTip_);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(4, 6, 4, 6);
    column->setSpacing(2);
    // 0.12 repeats the fill of the box above; the two must stay equal for the tone to be readable
    // on it.
    const QColor tone = readableOnTint(colors.warningDark, colors.warning, 0.12);
    QLabel* icon = ReturnDialogLook::iconLabel(0xe192 /* schedule */, tone, 16, box);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    const QString style = QStringLiteral("color: %1; font-size: 8pt;").arg(tone.name());
    // The parts of scheduled_ again, one label each for the narrow column. The day and month are
    // joined here separately from the pattern above, so a change of format has to be made in both.
    for (const QString& text : {detailsText("Scheduled", "مجدول"),
                               detailsIsArabic() ? day + QLatin1Char(' ') + monthOf(at.date()) : day + QLatin1Char('/') + monthOf(at.date()),
                               time}) {
        QLabel* label = sectionText(text, box, style);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    return box;
}

// Shows the student and the plan behind a subscription document, each in its own box. Returns null
// when there is nothing to show, so the caller must check before adding it to a layout.
QWidget* InvoiceDetailsPage::buildSubscriptionStrip()
{
    const std::optional<DocumentSubscription> found = DocumentSubscriptionReader::forInvoice(db_, current_);
    // A subscription found with neither a student nor a plan counts as none; otherwise an empty
    // strip would still take up spacing on the page.
    if (!found || (!found->hasStudent() && !found->hasPlan())) return nullptr;
    const AppColors& colors = appColors();
    auto* strip = new QWidget;
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto addBox = [&](const QString& name, const QColor& color, char16_t icon, const QString& title,
                            const QString& text) {
        QFrame* box = tintedFrame(name, color, 0.1, 0.3, strip);
        auto* row = new QHBoxLayout(box);
        row->addWidget(ReturnDialogLook::iconLabel(icon, color, 20, box));
        auto* texts = new QVBoxLayout;
        QLabel* heading = sectionText(title, box, QStringLiteral("font-weight: 600; color: %1;")
                                                      .arg(readableOnTint(color, color, 0.1).name()));
        QLabel* value = sectionText(text, box);
        for (QLabel* label : {heading, value}) {
            label->setAlignment(detailsStart(isRightToLeft()));
            texts->addWidget(label);
        }
        row->addLayout(texts, 1);
        column->addWidget(box);
        // Title and text go in as a pair, in the order shown. The list is only appended to, so it
        // must be empty before a build or the previous document's lines stay in front.
        subscriptionTexts_ << title << text;
    };
    // hasStudent() is what allows the first name to be dereferenced. The last name may be missing
    // and then counts as empty text.
    if (found->hasStudent()) {
        addBox(QStringLiteral("relatedStudent"), QColor(0xFF2196F3), 0xe80c /* school */, detailsText("Related Student", "الطالب المرتبط"),
               *found->studentFirstName + QLatin1Char(' ') + found->studentLastName.value_or(QString()));
    }
    if (found->hasPlan()) {
        addBox(QStringLiteral("subscriptionPlan"), colors.success, 0xe040 /* repeat */, detailsText("Subscription Plan", "خطة الاشتراك"),
               planText(*found));
    }
    return strip;
}

// Needs originalInvoiceId, which is dereferenced unchecked, so call it only for a document that
// names its original. Sets banner_, the text bannerText() returns.
QWidget* InvoiceDetailsPage::buildOriginalBanner()
{
    // The original by the number it is shown and printed under.
    const QString original = OrderNumbers(db_).numberOf(*current_.originalInvoiceId);
    // In Arabic the hash and number are wrapped as one figure so the hash stays in front; the
    // English sentence runs the same way as the number and is simply joined.
    banner_ = detailsIsArabic() ? QString::fromUtf8("مرتجع للفاتورة ") +
                                      figureInLine(QStringLiteral("#") + original, isRightToLeft())
                                : QStringLiteral("Return for Invoice #") + original;
    const QColor info(0xFF2196F3);
    QFrame* box = tintedFrame(QStringLiteral("originalBanner"), info, 0.1, 0.3);
    auto* row = new QHBoxLayout(box);
    row->addWidget(ReturnDialogLook::iconLabel(0xe157 /* link */, info, 18, box));
    QLabel* text = sectionText(banner_, box,
                               QStringLiteral("font-weight: 600; color: %1;").arg(readableOnTint(info, info, 0.1).name()));
    text->setAlignment(detailsStart(isRightToLeft()));
    row->addWidget(text, 1);
    return box;
}

// Tells the user that this document was held back from the server, why, and what to do about it.
// Returns null when there is no hold.
QWidget* InvoiceDetailsPage::buildSyncHold()
{
    // Holds are looked up by row id, so a document without one cannot have any.
    if (!current_.id) return nullptr;
    // The hold is keyed by table name and the row id as text; a missing reason means the row is
    // not held.
    const auto reason = SyncHoldQueries(db_.connection()).reason(QStringLiteral("invoices"), QString::number(*current_.id));
    if (!reason) return nullptr;
    const QColor tone = appColors().error;
    QFrame* box = tintedFrame(QStringLiteral("syncHoldBanner"), tone, 0.1, 0.4);
    auto* row = new QHBoxLayout(box);
    row->addWidget(ReturnDialogLook::iconLabel(0xe14b /* block */, tone, 18, box));
    // The reason is the engine's, with the server's figures; Arabic reads the rule without them.
    const SyncHoldQueries holds(db_.connection());
    const QString rowId = QString::number(*current_.id);
    // Picks the wording along with heldRenewal(). The renewal is tested first and wins if both
    // apply. Whatever is neither gets the text about exceeding the refundable amount, so a new
    // kind of hold needs a branch of its own or it will be described as a return.
    const bool lostQuotation = holds.lostClaim(rowId).has_value();
    QString text;
    if (holds.heldRenewal(rowId))
        text = detailsIsArabic()
                   ? QString::fromUtf8("محجوز: لم يُرسل إلى الخادم، فقد جُدِّد الاشتراك لهذه الفترة على جهاز آخر. "
                                       "إرساله يفوتر العميل مرتين، فيبقى على هذا الجهاز؛ احذفه، وإن دفع العميل "
                                       "قيمته فسجّل الدفعة على التجديد الذي أُرسل.")
                   : QStringLiteral("Held: not sent to the server. %1. It stays on this device; delete it, and if "
                                    "the customer paid it, record that payment on the renewal that went up.")
                         .arg(*reason);
    else if (lostQuotation)
        text = detailsIsArabic()
                   ? QString::fromUtf8("محجوز: لم يُرسل إلى الخادم، فقد حُوِّل عرض السعر نفسه إلى أمر بيع على جهاز آخر. "
                                       "إرساله يبيع البضاعة مرتين، فيبقى على هذا الجهاز؛ احذفه، أو أنشئ طلباً جديداً إن أراد العميل المزيد.")
                   : QStringLiteral("Held: not sent to the server. %1. Sent, this order would sell the goods a second "
                                    "time, so it stays on this device; delete it, or make a new order if the "
                                    "customer wants more.")
                         .arg(*reason);
    else
        text = detailsIsArabic()
                   ? QString::fromUtf8("محجوز: لم يُرسل إلى الخادم، فهو يتجاوز ما بقي قابلاً للاسترداد على الخادم "
                                       "بعد مرتجعات أجهزة أخرى. لا تردّ المبلغ مرة ثانية.")
                   : QStringLiteral("Held: not sent to the server. %1, after returns made on other devices. "
                                    "Do not pay it out again.")
                         .arg(*reason);
    QLabel* label = sectionText(text, box, QStringLiteral("font-weight: 600; color: %1;").arg(readableOnTint(tone, tone, 0.1).name()));
    // These texts run to several sentences; unwrapped, the label would ask for the width of its
    // longest line and force the page wide.
    label->setWordWrap(true);
    label->setAlignment(detailsStart(isRightToLeft()));
    row->addWidget(label, 1);
    return box;
}

// Lists the returns made against this document, read from the database on each build. Returns null
// without an id or without returns, so the caller must check.
QWidget* InvoiceDetailsPage::buildLinkedReturns()
{
    if (!current_.id) return nullptr;
    const std::vector<Invoice> returns = ReturnService::getReturnsForInvoice(db_, *current_.id);
    if (returns.empty()) return nullptr;
    const AppColors& colors = appColors();
    QFrame* box = tintedFrame(QStringLiteral("linkedReturns"), colors.warning, 0.1, 0.6);
    auto* column = new QVBoxLayout(box);
    auto* top = new QHBoxLayout;
    top->addWidget(ReturnDialogLook::iconLabel(0xe31b, colors.warningDark, 18, box));
    top->addWidget(sectionText(detailsText("Linked Returns (%1)", "المرتجعات المرتبطة (%1)")
                                   .arg(figureInLine(QString::number(returns.size()), isRightToLeft())),
                               box,
                               QStringLiteral("font-weight: 600; color: %1;")
                                   .arg(readableOnTint(colors.warningDark, colors.warning, 0.1).name())),
                   1);
    column->addLayout(top);
    for (const Invoice& r : returns) {
        const bool rtl = isRightToLeft();
        const QString text = QStringLiteral("%1 %2 \u2014 %3")
                                 .arg(shownOrderType(r.orderType),
                                      figureInLine(QStringLiteral("#") + r.number(), rtl),
                                      figureInLine(QString::number(r.total, 'f', 2), rtl));
        // Appended, never cleared here: linkedReturns_ must be empty before the build.
        linkedReturns_ << text;
        QLabel* line = sectionText(text, box, QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
        // Indents the line past the 18 px icon so it sits under the title. Contents margins are
        // left and right, not start and end, and Qt does not mirror them, so the sides are swapped
        // by hand.
        line->setContentsMargins(isRightToLeft() ? 0 : 26, 0, isRightToLeft() ? 26 : 0, 0);
        line->setAlignment(detailsStart(isRightToLeft()));
        column->addWidget(line);
    }
    return box;
}

// Shows name, phone and email and, for a delivery order, the delivery rows under a heading of
// their own. The customer's address is not among the first rows; it comes with the delivery ones.
QWidget* InvoiceDetailsPage::buildCustomerSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("customerSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    const auto addRow = [&](const QString& label, const std::optional<QString>& value, bool bold = false) {
        // A missing or empty value leaves out the whole row, label included.
        if (!value || value->isEmpty()) return;
        // rowCount() grows with each added row, so skipped fields leave no gaps. An empty
        // QGridLayout already counts one row, so the first field lands in row 1.
        const int r = grid->rowCount();
        QLabel* name = sectionText(label, section, QStringLiteral("color: %1;").arg(appColors().textSecondary.name()));
        // buildDeliveryRows() uses the same 110 px, which keeps the values of both grids in one
        // column.
        name->setFixedWidth(110);
        name->setAlignment(detailsStart(section->isRightToLeft()));
        grid->addWidget(name, r, 0);
        QLabel* shown = sectionText(*value, section, bold ? QStringLiteral("font-weight: 600;") : QString());
        shown->setAlignment(detailsStart(section->isRightToLeft()));
        grid->addWidget(shown, r, 1);
    };
    column->addWidget(sectionHeader(detailsText("Customer", "العميل"), 0xe7fd));
    const Contact& c = current_.customer;
    addRow(detailsText("Name", "الاسم"), c.name, true);
    addRow(detailsText("Phone", "الهاتف"), c.phoneNumber);
    addRow(detailsText("Email", "البريد الإلكتروني"), c.email);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    // Both tests matter: the type decides whether delivery is shown at all, and
    // buildDeliveryRows() dereferences deliveryOrder without a check.
    if (current_.orderType == OrderType::deliveryOrder && current_.deliveryOrder) {
        column->addWidget(sectionHeader(detailsText("Delivery", "التوصيل"), 0xe558));
        column->addLayout(buildDeliveryRows(section));
    }
    return section;
}

// Fills a grid and, alongside, deliveryRows_, so the recorded pairs follow the order on screen.
// The labels belong to the section from the start; the grid itself has no owner until the caller
// adds it to a layout.
QGridLayout* InvoiceDetailsPage::buildDeliveryRows(QWidget* section)
{
    const AppColors& colors = appColors();
    const DeliveryOrder& d = *current_.deliveryOrder;
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    const auto addRow = [&](const QString& label, QWidget* value) {
        const int r = grid->rowCount();
        QLabel* name = sectionText(label, section, QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
        name->setFixedWidth(110);
        name->setAlignment(detailsStart(section->isRightToLeft()));
        grid->addWidget(name, r, 0);
        // With an alignment the widget keeps its own size instead of filling the cell, so a tinted
        // background hugs its text. Qt mirrors this alignment in a right-to-left layout.
        grid->addWidget(value, r, 1, Qt::AlignLeft);
    };
    const auto addText = [&](const QString& label, const std::optional<QString>& value, bool bold = false) {
        if (!value || value->isEmpty()) return;
        // Recorded only past the empty check, so deliveryRows_ holds just the rows that are shown.
        deliveryRows_.emplace_back(label, *value);
        addRow(label, sectionText(*value, section, bold ? QStringLiteral("font-weight: 600;") : QString()));
    };
    addText(detailsText("Address 1", "العنوان 1"), current_.customer.address);
    addText(detailsText("Address 2", "العنوان 2"), d.address2);
    addText(detailsText("Phone 2", "الهاتف 2"), d.phoneNumber2);
    addText(detailsText("Time to Receive", "وقت الاستلام"), d.timeToReceive);
    if (d.deliveryType) {
        // A custom delivery with a typed request shows it, as in "Custom: after six"; without one
        // it falls back to the plain type name like the other types.
        const bool withRequest = *d.deliveryType == DeliveryType::custom && d.customRequest && !d.customRequest->isEmpty();
        const QString text = withRequest ? detailsText("Custom: ", "مخصص: ") + *d.customRequest : deliveryTypeText(*d.deliveryType);
        const QColor color = *d.deliveryType == DeliveryType::free ? colors.success : QColor(0xFF9C27B0);
        deliveryRows_.emplace_back(detailsText("Delivery Type", "نوع التوصيل"), text);
        addRow(detailsText("Delivery Type", "نوع التوصيل"),
               sectionText(text, section, QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 8px;")
                             .arg(readableOnTint(color, color, 0.15).name(),
                                  ReturnDialogLook::rgba(color, 0.15))));
    }
    if (!d.attentions.empty()) {
        auto* chips = new QWidget(section);
        auto* row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        QStringList texts;
        for (DeliveryAttention a : d.attentions) {
            texts << deliveryAttentionText(a);
            // This background colour carries its own alpha. It is passed on to the contrast
            // calculation and kept in the style by HexArgb; a plain name() would drop it and paint
            // the chip opaque.
            row->addWidget(sectionText(texts.back(), chips,
                                       QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 8px;")
                                           .arg(readableOnTint(colors.warningDark, colors.warningBackground,
                                              colors.warningBackground.alphaF())
                                                    .name(),
                                                colors.warningBackground.name(QColor::HexArgb))));
        }
        // The chips are separate widgets but one row, so they are recorded as one entry with the
        // texts joined by commas.
        deliveryRows_.emplace_back(detailsText("Attentions", "تنبيهات"), texts.join(QStringLiteral(", ")));
        addRow(detailsText("Attentions", "تنبيهات"), chips);
    }
    addText(detailsText("Notes", "ملاحظات"), d.notes);
    // A count of zero or less is treated like a missing one and gets no row.
    if (d.numberOfBags && *d.numberOfBags > 0) addText(detailsText("No. of Bags", "عدد الأكياس"), QString::number(*d.numberOfBags), true);
    return grid;
}

}  // namespace orvo
