/*
 * Shows stored cash sessions as a filterable list of cards and opens a details dialog for the one
 * tapped. The view keeps the last successful read in sessions_ and the chosen filter in filter_; a
 * refresh changes the first, a chip the second, and both end in rebuildList, which discards the
 * cards and makes new ones. A card reads its own sales figures from the database while it is
 * constructed and then draws itself once, so showing fresh figures means making a new card.
 * Database errors are logged and never leave the view: a card falls back to placeholders, the list
 * to its previous content, and the details to no dialog.
 */
#include "app/features/pos/widgets/pos_sessions_view.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/pos/services/cash_session_service.h"
#include "app/widgets/open_dialog.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace orvo {

namespace {

QString sessionsMoney(double amount)
{
    return CurrencyService::formatMainCurrency(amount);
}

}  // namespace

// The card keeps its own copy of the session, so it stays valid when the view replaces its list.
// The sales read comes before build(), which turns the figures into label text once and is not run
// again.
PosSessionsViewCard::PosSessionsViewCard(AppDatabase& db, db::PosSession session, QWidget* parent)
    : QFrame(parent), session_(std::move(session))
{
    // The style sheet in build() selects by this name, which keeps the border and background off
    // the child labels; the two must stay equal.
    setObjectName(QStringLiteral("posSessionCard"));
    setCursor(Qt::PointingHandCursor);
    try {
        // Runs for each card on each rebuild, a change of filter included, so a long list costs
        // one such call per session shown. If it throws, both optionals stay empty.
        const auto [total, count] = CashSessionService(db).salesOf(session_.id);
        salesTotal_ = total;
        orderCount_ = count;
    } catch (const std::exception& error) {
        // The placeholders stay.
        AppLogger::e(QStringLiteral("Error loading session figures"), error);
    }
    build();
}

std::optional<double> PosSessionsViewCard::discrepancy() const
{
    // An open session has no final count yet, and a closed one may lack either balance; in these
    // cases there is nothing to compare.
    if (isOpen() || !session_.actualClosingBalance || !session_.expectedClosingBalance) return std::nullopt;
    return CashSessionSummary::discrepancy(*session_.actualClosingBalance, *session_.expectedClosingBalance);
}

void PosSessionsViewCard::build()
{
    const ThemeData& theme = AppTheme::current();
    const bool open = isOpen();
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#posSessionCard { background: %1; border: %2px solid %3; border-radius: 12px; }")
                      .arg(theme.scheme.surface.name())
                      .arg(open ? 2 : 1)
                      .arg(open ? theme.scheme.primary.name() : theme.colors.outlineVariant.name()));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 12, 12, 12);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    outer->addLayout(column, 1);

    auto* top = new QHBoxLayout;
    QColor badgeFill = open ? theme.scheme.primary : theme.colors.neutral;
    // The translucent fill must be written with HexArgb below, because the plain colour name drops
    // the alpha and would give a solid badge.
    badgeFill.setAlphaF(0.16);
    auto* badge = new QPushButton(MaterialIcons::icon(open ? till_icon::lockOpen : till_icon::lock,
                                                      open ? theme.scheme.primary : theme.colors.textSecondary, 14),
                                  open ? tillText("Open", "فتح") : tillText("Closed", "مغلقة"), this);
    badge->setObjectName(QStringLiteral("posSessionBadge"));
    // A button is used only to show icon and text as one pill; disabled, it can be neither pressed
    // nor focused.
    badge->setEnabled(false);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 8px; border: none;")
                             .arg(badgeFill.name(QColor::HexArgb),
                                  (open ? theme.scheme.primary : theme.colors.textSecondary).name()));
    const QDateTime opened = session_.openedAt.toQDateTime();
    // The English locale is fixed, so the month name stays English in the Arabic interface too.
    auto* date = new QLabel(QLocale(QLocale::English).toString(opened, QStringLiteral("MMM dd, yyyy")), this);
    date->setStyleSheet(QStringLiteral("font-weight: 600;"));
    // Dereferencing closedAt is sound here because open is defined as its absence. The range shows
    // times only, beside the opening date: a session opened at 22:00 and closed at 02:00 the next
    // day reads "22:00 - 02:00".
    const QString until = open ? tillText("Now", "الآن") : session_.closedAt->toQDateTime().toString(QStringLiteral("HH:mm"));
    auto* range = new QLabel(opened.toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ") + until, this);
    range->setObjectName(QStringLiteral("posSessionRange"));
    range->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name()));
    top->addWidget(badge);
    top->addWidget(date);
    top->addStretch(1);
    top->addWidget(range);
    column->addLayout(top);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(20);
    addStat(stats, tillText("Opening balance", "الرصيد الافتتاحي"), sessionsMoney(session_.openingBalance));
    addStat(stats, tillText("Sales", "مبيعات"), salesTotal_ ? sessionsMoney(*salesTotal_) : QStringLiteral("..."));
    addStat(stats, tillText("Orders", "الطلبات"), orderCount_ ? QString::number(*orderCount_) : QStringLiteral("..."));
    // The closing figures exist for closed sessions only. One stored without a counted balance
    // shows a zero amount here but gets no discrepancy entry, since discrepancy() needs both
    // balances.
    if (!open) {
        addStat(stats, tillText("Closing Balance", "الرصيد الختامي"),
                sessionsMoney(session_.actualClosingBalance.value_or(0.0)));
        if (const auto gap = discrepancy()) {
            // A positive gap takes the success colour. With 480 counted against 500 expected the
            // gap is -20 and takes the error colour.
            addStat(stats, tillText("Discrepancy", "الفرق"), sessionsMoney(*gap),
                    *gap > 0 ? theme.colors.success : theme.colors.error);
        }
    }
    stats->addStretch(1);
    column->addLayout(stats);
    auto* chevron = new QLabel(this);
    // A pixmap is not mirrored by the layout direction, so the arrow that points onward is picked
    // by language.
    chevron->setPixmap(MaterialIcons::icon(tillIsArabic() ? till_icon::chevronLeft : till_icon::chevronRight, theme.colors.textSecondary, 20).pixmap(20, 20));
    outer->addWidget(chevron, 0, Qt::AlignVCenter);
}

// Adds a caption above its value and records the pair for statValue. An invalid colour, the
// default, means the normal text colour; a valid one is first adapted to the card's surface
// colour.
void PosSessionsViewCard::addStat(QLayout* row, const QString& label, const QString& value, const QColor& color)
{
    const ThemeData& theme = AppTheme::current();
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    auto* caption = new QLabel(label, this);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(theme.colors.textSecondary.name()));
    auto* shown = new QLabel(value, this);
    shown->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;")
                             .arg((color.isValid() ? readableTone(color, theme.scheme.surface) : theme.scheme.onSurface).name()));
    box->addWidget(caption);
    box->addWidget(shown);
    // The cast is unchecked: row must be a box layout, as the one build() passes is.
    static_cast<QBoxLayout*>(row)->addLayout(box);
    stats_.emplace_back(label, shown);
}

// Looks up by the caption as displayed, so the label must be in the interface language the card
// was built with. An entry the card does not have, such as the discrepancy of an open session,
// gives an empty string.
QString PosSessionsViewCard::statValue(const QString& label) const
{
    for (const auto& [name, value] : stats_) {
        if (name == label) return value->text();
    }
    return {};
}

void PosSessionsViewCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press even when the pointer has left it, so
    // the bounds check lets the user cancel a tap by dragging off the card.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
    QFrame::mouseReleaseEvent(event);
}

// The order matters: reload() ends in rebuildList(), which uses the chips, the list layout and the
// empty label, so all of them must exist before it is called.
PosSessionsView::PosSessionsView(AppDatabase& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("posSessionsView"));
    setLayoutDirection(tillIsArabic() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    buildHeader(column);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(10);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);
    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("posSessionsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setText(tillText("No sessions found", "لم يتم العثور على جلسات"));
    auto* inbox = new QLabel(this);
    inbox->setObjectName(QStringLiteral("posSessionsEmptyIcon"));
    inbox->setAlignment(Qt::AlignCenter);
    inbox->setPixmap(MaterialIcons::icon(till_icon::inbox, AppTheme::current().colors.textHint, 48).pixmap(48, 48));
    // The fixed items are stretch, icon, label, stretch. rebuildList() inserts the cards from
    // index 1, between the leading stretch and the icon, and relies on this arrangement.
    listLayout_->addStretch(1);
    listLayout_->addWidget(inbox);
    listLayout_->addWidget(empty_);
    listLayout_->addStretch(1);
    reload();
}

void PosSessionsView::buildHeader(QVBoxLayout* column)
{
    const ThemeData& theme = AppTheme::current();
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::icon(till_icon::history, theme.scheme.primary, 24).pixmap(24, 24));
    auto* title = new QLabel(tillText("POS Sessions History", "سجل جلسات نقطة البيع"), this);
    title->setProperty("textStyle", QStringLiteral("titleMedium"));
    row->addWidget(icon);
    row->addWidget(title);
    row->addStretch(1);
    // The order must follow the Filter enumerators, because rebuildList() and filterChip() use the
    // enum value as the index into chips_.
    const std::pair<Filter, QString> filters[] = {{Filter::all, tillText("All", "الكل")},
                                                  {Filter::open, tillText("Open", "فتح")},
                                                  {Filter::closed, tillText("Closed", "مغلقة")}};
    for (const auto& [value, text] : filters) {
        auto* chip = new QPushButton(text, this);
        chip->setObjectName(QStringLiteral("posSessionsFilter"));
        chip->setCheckable(true);
        // Inside a dialog push buttons are auto-default, and Enter could then trigger a filter.
        chip->setAutoDefault(false);
        // A copy for the lambda: value refers into the local array, which is gone by the time a
        // chip is clicked.
        const Filter chosen = value;
        connect(chip, &QPushButton::clicked, this, [this, chosen] { setFilter(chosen); });
        chips_.push_back(chip);
        row->addWidget(chip);
    }
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("posSessionsRefresh"));
    refresh->setIcon(MaterialIcons::icon(till_icon::refresh, theme.scheme.onSurface, 22));
    refresh->setToolTip(tillText("Refresh", "تحديث"));
    connect(refresh, &QToolButton::clicked, this, &PosSessionsView::reload);
    row->addWidget(refresh);
    column->addLayout(row);
}

void PosSessionsView::reload()
{
    try {
        // The assignment happens only if the read returns, so an exception leaves the earlier list
        // whole. The rebuild below runs either way and makes the cards read their sales figures
        // again.
        sessions_ = CashSessionService(db_).allSessions();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading POS sessions"), error);
    }
    rebuildList();
}

void PosSessionsView::setFilter(Filter filter)
{
    filter_ = filter;
    rebuildList();
}

std::vector<db::PosSession> PosSessionsView::filtered(const std::vector<db::PosSession>& sessions, Filter filter)
{
    std::vector<db::PosSession> kept;
    for (const db::PosSession& s : sessions) {
        // For open and closed the two sides must agree: with Filter::closed the left side is
        // false, so a session is kept when it has a closing time. The input order is preserved.
        if (filter == Filter::all || (filter == Filter::open) == !s.closedAt.has_value()) kept.push_back(s);
    }
    return kept;
}

void PosSessionsView::rebuildList()
{
    // cards() returns a separate vector, so deleting is safe while the layout drops each item as
    // its widget dies. The icon, the label and the stretches remain.
    for (PosSessionsViewCard* card : cards()) delete card;
    const ThemeData& theme = AppTheme::current();
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        const bool selected = int(i) == int(filter_);
        // Clicking a checkable button toggles it, so a click on the chip already chosen would
        // uncheck it; setting the state from filter_ restores it.
        chips_[i]->setChecked(selected);
        QColor fill = theme.scheme.primary;
        fill.setAlphaF(selected ? 1.0 : 0.0);
        chips_[i]->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                                "border-radius: 16px; padding: 4px 14px; min-height: 24px; }")
                                     .arg(fill.name(QColor::HexArgb),
                                          (selected ? theme.scheme.onPrimary : theme.scheme.onSurface).name(),
                                          (selected ? theme.scheme.primary : theme.colors.outlineVariant).name()));
    }
    const auto shown = filtered(sessions_, filter_);
    empty_->setVisible(shown.empty());
    // No member holds the icon, so it is found by its object name.
    for (QLabel* icon : findChildren<QLabel*>(QStringLiteral("posSessionsEmptyIcon"))) icon->setVisible(shown.empty());
    int at = 1;  // after the leading stretch
    for (const db::PosSession& session : shown) {
        auto* card = new PosSessionsViewCard(db_, session, list_);
        // The captured card cannot dangle, because it is also the sender and the connection ends
        // with it.
        connect(card, &PosSessionsViewCard::tapped, this, [this, card] { showDetails(card->session()); });
        listLayout_->insertWidget(at++, card);
    }
    // Cards sit at the top; the stretches only centre the empty state.
    listLayout_->setStretch(0, shown.empty() ? 1 : 0);
}

// Reads the cards back from the layout, in display order. Stretches have no widget, and
// qobject_cast turns that null, like the icon and the label, into a skipped item.
std::vector<PosSessionsViewCard*> PosSessionsView::cards() const
{
    std::vector<PosSessionsViewCard*> out;
    for (int i = 0; i < listLayout_->count(); ++i) {
        if (auto* card = qobject_cast<PosSessionsViewCard*>(listLayout_->itemAt(i)->widget())) out.push_back(card);
    }
    return out;
}

QPushButton* PosSessionsView::filterChip(Filter filter) const
{
    return chips_.at(std::size_t(filter));
}

PosSessionsViewDetails* PosSessionsView::showDetails(const db::PosSession& session)
{
    PosSessionsViewDetails* dialog = nullptr;
    try {
        // If the constructor throws, new releases the memory itself, so there is no dialog to
        // clean up before returning nullptr.
        dialog = new PosSessionsViewDetails(db_, session, this);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading session details"), error);
        return nullptr;
    }
    // An open session gets no print button, as its figures are not final.
    if (session.closedAt) {
        dialog->enablePrint();
        connect(dialog, &PosSessionsViewDetails::printRequested, this, [this, dialog] {
            // printer_ is read when printing is requested, so a printer set while the dialog is
            // open is the one used.
            printSessionSummary(this, dialog, printer_, dialog->summary(), dialog->count());
        });
    }
    return openDialogForResult(dialog, this, std::function<void(int)>());
}

}  // namespace orvo

#include "moc_pos_sessions_view.cpp"
