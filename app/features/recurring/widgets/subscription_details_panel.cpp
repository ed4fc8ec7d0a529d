/*
 * Shows one subscription at a time as stacked boxes of text under a fixed title bar. The
 * constructor builds the parts that stay: title, close button, hairline and scroll area. Each call
 * of showSubscription then discards the scrolled body and builds a new one, with addSection
 * appending a heading and a box of rows to it. Value labels carry object names made from their row
 * label, and valueOf reads the shown text back through those names. The panel changes no
 * subscription itself: closing and renewing go out as signals.
 */
#include "app/features/recurring/widgets/subscription_details_panel.h"

#include "app/features/recurring/services/recurrence_period.h"
#include "app/features/recurring/services/recurring_page_filters.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Month names stay English whatever the system locale, like the panel's labels: 5 March 2025 reads
// "Mar 05, 2025".
QString panelDate(const QDateTime& d) { return QLocale(QLocale::English).toString(d, QStringLiteral("MMM dd, yyyy")); }

// The icon at the start of each quick-info row.
char16_t rowIcon(const QString& label)
{
    // Keys are compared with the row labels exactly as showSubscription spells them, case and
    // spaces included, so renaming a label there means renaming its key here.
    static const std::pair<const char*, char16_t> icons[] = {
        {"Name", 0xe7fd},       {"Phone", 0xe0cd},      {"Email", 0xe0be},        {"Product", 0xe8cc},
        {"Price", 0xe227},      {"Plan", 0xe040},       {"Quantity", 0xe242},     {"Status", 0xe88e},
        {"Start Date", 0xe878}, {"End Date", 0xe614},   {"Next Invoice", 0xe8b5}, {"Last Invoice", 0xe889},
        {"Student", 0xe80c}};
    for (const auto& [name, icon] : icons)
        if (label == QLatin1String(name)) return icon;
    // A label missing from the table gets the same glyph as "Status" instead of an empty cell.
    return 0xe88e;
}

}  // namespace

SubscriptionDetailsPanel::SubscriptionDetailsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("subscriptionDetailsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    auto* bar = new QHBoxLayout(header);
    bar->setContentsMargins(16, 12, 8, 12);
    auto* title = new QLabel(QStringLiteral("Subscription Details"), header);
    // showSubscription finds the title by this name and uses the result at once, so the two
    // strings have to change together.
    title->setObjectName(QStringLiteral("detailsTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    title->setFont(bold);
    bar->addWidget(title, 1);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeDetails"));
    close->setAutoRaise(true);
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, palette().color(QPalette::Text), 20));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &SubscriptionDetailsPanel::closeRequested);
    bar->addWidget(close);
    column->addWidget(header);
    // A hairline in the theme's border colour, as the boxes below are drawn.
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(AppTheme::current().colors.border.name()));
    column->addWidget(line);
    scroll_ = new QScrollArea(this);
    // The body follows the viewport's width, which lets long values wrap rather than stay at a
    // fixed width.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);
}

// The panel's English titles at its reading start: a label aligns a Latin text by the text's own direction,
// which put them at the far end of an Arabic panel.
Qt::Alignment SubscriptionDetailsPanel::readingStart() const
{
    // AlignAbsolute keeps Qt from mirroring the side a second time: in a right-to-left panel a
    // plain AlignRight would be turned back to the left.
    return (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
}

// Appends to sections_, so showSubscription must have set that layout first. Heading and box are
// made without a parent; adding them to the layout, already installed on the body, makes the body
// their owner, and they go when it is deleted.
void SubscriptionDetailsPanel::addSection(const QString& title, const std::vector<std::pair<QString, QString>>& rows)
{
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("heading:") + title);
    heading->setAlignment(readingStart());
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    sections_->addWidget(heading);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("detailsBox"));
    // Selected by object name because QLabel is itself a QFrame: a rule without this selector
    // would also draw the border round the labels inside the box.
    box->setStyleSheet(QStringLiteral("#detailsBox{border:1px solid %1;border-radius:8px;background:%2;}")
                           .arg(AppTheme::current().colors.border.name(), AppTheme::current().cardColor.name()));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(6);
    int r = 0;
    for (const auto& [label, value] : rows) {
        const QColor secondary = AppTheme::current().colors.textSecondary;
        auto* icon = new QLabel(box);
        icon->setObjectName(QStringLiteral("icon:") + label);
        icon->setPixmap(MaterialIcons::pixmap(rowIcon(label), secondary, 16));
        auto* name = new QLabel(label + QLatin1Char(':'), box);
        name->setStyleSheet(QStringLiteral("color:%1;").arg(secondary.name()));
        auto* shown = new QLabel(value, box);
        shown->setTextFormat(Qt::PlainText);  // names and notes as typed, never as markup
        // valueOf searches the whole body for this name, so a label has to be unique across all
        // sections, not just within its own box.
        shown->setObjectName(QStringLiteral("value:") + label);
        // At the row's far end in either direction (a bare right alignment
        // kept it against its label on a right-to-left panel).
        shown->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                            (layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight));
        shown->setWordWrap(true);
        QFont semi = shown->font();
        semi.setPixelSize(13);
        semi.setWeight(QFont::DemiBold);
        shown->setFont(semi);
        grid->addWidget(icon, r, 0);
        grid->addWidget(name, r, 1);
        grid->addWidget(shown, r, 2);
        ++r;
    }
    // Spare width goes to the value column, leaving icon and label at their natural size.
    grid->setColumnStretch(2, 1);
    sections_->addWidget(box);
}

// Rebuilds everything from `entry` and keeps no reference to it afterwards. Optional data that is
// absent gets no row, so valueOf returns an empty string for it.
void SubscriptionDetailsPanel::showSubscription(const SubscriptionWithDetails& entry, std::optional<double> price,
                                                bool renewing)
{
    id_ = entry.subscription.id;
    // Set again on each call, as the layout direction may have changed since the constructor ran.
    findChild<QLabel*>(QStringLiteral("detailsTitle"))->setAlignment(readingStart());
    // The old body goes later: it may hold the button being clicked.
    if (QWidget* old = scroll_->takeWidget()) {
        // takeWidget passes ownership to this method, so the old body has to be deleted here; it
        // stays hidden until the event loop gets to it.
        old->hide();
        old->deleteLater();
    }
    auto* body = new QWidget;
    sections_ = new QVBoxLayout(body);
    sections_->setContentsMargins(16, 12, 16, 16);
    sections_->setSpacing(8);
    // The old button belonged to the body just discarded. Clearing the pointer makes renewButton()
    // return null unless this call creates a new one.
    renew_ = nullptr;
    const Subscription& s = entry.subscription;
    std::vector<std::pair<QString, QString>> customer{{QStringLiteral("Name"), entry.customer.name}};
    if (entry.customer.phoneNumber && !entry.customer.phoneNumber->isEmpty())
        customer.emplace_back(QStringLiteral("Phone"), *entry.customer.phoneNumber);
    if (entry.customer.email && !entry.customer.email->isEmpty())
        customer.emplace_back(QStringLiteral("Email"), *entry.customer.email);
    addSection(QStringLiteral("Customer Info"), customer);
    // A given price is formatted as it stands, zero included; just an absent one falls back to the
    // converted product price.
    std::vector<std::pair<QString, QString>> product{
        {QStringLiteral("Product"), entry.product.name},
        // A product's own price is kept in dollars; what it was sold at is already in the main currency.
        {QStringLiteral("Price"),
         CurrencyService::formatMainCurrency(price.value_or(CurrencyService::convertFromUSD(entry.product.price)))}};
    if (entry.recurringPrice)
        product.emplace_back(QStringLiteral("Plan"), RecurrencePeriod::formatPeriod(entry.recurringPrice->periodValue,
                                                                                    entry.recurringPrice->periodUnit));
    product.emplace_back(QStringLiteral("Quantity"), QString::number(s.quantity));
    addSection(QStringLiteral("Product Info"), product);
    std::vector<std::pair<QString, QString>> dates{
        {QStringLiteral("Status"), s.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive")},
        {QStringLiteral("Start Date"), panelDate(s.startDate)}};
    if (s.endDate) dates.emplace_back(QStringLiteral("End Date"), panelDate(*s.endDate));
    if (s.nextInvoiceDate) dates.emplace_back(QStringLiteral("Next Invoice"), panelDate(*s.nextInvoiceDate));
    if (s.lastInvoiceDate) dates.emplace_back(QStringLiteral("Last Invoice"), panelDate(*s.lastInvoiceDate));
    addSection(QStringLiteral("Subscription Details"), dates);
    if (entry.student)
        addSection(QStringLiteral("Student Info"), {{QStringLiteral("Student"), RecurringPageFilters::studentName(entry)}});
    // Notes skip addSection to get a box of their own across the full width, without icon or
    // label. The "value:" name still lets valueOf("Notes") find them.
    if (s.notes && !s.notes->isEmpty()) {
        auto* heading = new QLabel(QStringLiteral("Notes"));
        heading->setAlignment(readingStart());
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        sections_->addWidget(heading);
        auto* notes = new QLabel(*s.notes);
        notes->setTextFormat(Qt::PlainText);
        notes->setObjectName(QStringLiteral("value:Notes"));
        notes->setWordWrap(true);
        notes->setMargin(12);
        notes->setStyleSheet(QStringLiteral("border:1px solid %1;border-radius:8px;")
                                 .arg(AppTheme::current().colors.border.name()));
        sections_->addWidget(notes);
    }
    if (s.isDueForInvoicing() && !renewing) {
        // In the warning colour; white on its bright tone (1.6:1) does not read, so the
        // label takes the dark ink where white falls short.
        const QColor fill = AppTheme::current().colors.warning;
        // With white at 1.6 against the fill the test for 4.5 fails, so the ink becomes the dark
        // grey.
        const QColor ink = toneContrast(Qt::white, fill) >= 4.5 ? QColor(Qt::white) : QColor(0x21, 0x21, 0x21);
        renew_ = new QPushButton(MaterialIcons::icon(0xe5d5, ink, 18), QStringLiteral("Renew Now"));
        renew_->setObjectName(QStringLiteral("renewNow"));
        renew_->setCursor(Qt::PointingHandCursor);
        renew_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:8px;"
                                             "padding:10px;font-weight:600;}")
                                  .arg(fill.name(), ink.name()));
        // Copied into the handler so that the button renews the subscription it was built for,
        // even if id_ has moved on.
        const qint64 id = id_;
        connect(renew_, &QPushButton::clicked, this, [this, id] {
            // One press: the button goes at once, before the page reloads.
            renew_->setEnabled(false);
            // Kept last: a directly connected slot may call showSubscription within this emit, and
            // renew_ would then be null or a different button.
            emit renewRequested(id);
        });
        sections_->addSpacing(8);
        sections_->addWidget(renew_);
    }
    // Takes up the leftover height, so short content stays at the top instead of spreading out.
    sections_->addStretch(1);
    // Handed over after its layout is installed, as QScrollArea requires. A widget added to a
    // scroll area that is already visible also stays hidden until shown explicitly, hence the next
    // call.
    scroll_->setWidget(body);
    body->show();
}

// Before the first showSubscription there is no body, and the result is empty just as for an
// unknown label.
QString SubscriptionDetailsPanel::valueOf(const QString& label) const
{
    const QWidget* body = scroll_->widget();
    const auto* value = body ? body->findChild<QLabel*>(QStringLiteral("value:") + label) : nullptr;
    return value ? value->text() : QString();
}

}  // namespace orvo

#include "moc_subscription_details_panel.cpp"
