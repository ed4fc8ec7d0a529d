#include "app/features/contacts/pages/contact_side_panel.h"

#include "app/features/contacts/widgets/contact_text.h"
#include "app/features/contacts/widgets/contact_widgets.h"
#include "app/pages/page_registry.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/utils/phone_number_utils.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvo {

namespace {

bool hasText(const std::optional<QString>& v) { return v && !v->isEmpty(); }

QPushButton* flatButton(const QString& text, const QString& tooltip, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

ContactSidePanel::ContactSidePanel(FiguresSource source, QWidget* parent) : QWidget(parent), source_(std::move(source))
{
    setObjectName(QStringLiteral("contactSidePanel"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

QString ContactSidePanel::balanceText(double balanceUsd)
{
    // The balance is kept in USD; it shows in the business's main currency.
    const double shown = CurrencyService::convertFromUSD(std::abs(balanceUsd));
    return CurrencyService::formatMainCurrency(shown);
}

QString ContactSidePanel::attendanceText(const QMap<QString, int>& stats, bool loading)
{
    const QString dash = QStringLiteral("\u2014");
    if (loading) return dash;
    const int total = stats.value(QStringLiteral("total"));
    if (total < 1) return dash;
    return QStringLiteral("%1/%2").arg(stats.value(QStringLiteral("present"))).arg(total);
}

void ContactSidePanel::showContact(const Contact& contact)
{
    contact_ = contact;
    figures_ = {};
    view_ = View::details;
    conversationId_.reset();
    chatTitle_.clear();
    loading_ = true;
    // A source that answers at once builds the panel with its figures; only
    // one that answers later leaves the loading state to be drawn here.
    reloadFigures();
    if (loading_) rebuild();
}

void ContactSidePanel::updateContact(const Contact& contact)
{
    contact_ = contact;
    rebuild();
}

void ContactSidePanel::reloadFigures()
{
    const quint64 generation = ++generation_;
    if (!contact_.id || !source_) {
        loading_ = false;
        rebuild();
        return;
    }
    const QString id = *contact_.id;
    source_(id, [self = QPointer<ContactSidePanel>(this), generation, id](ContactFigures figures) {
        // Only the answer for the contact still shown is applied.
        if (!self || generation != self->generation_ || self->contact_.id != id) return;
        self->figures_ = std::move(figures);
        self->loading_ = false;
        self->rebuild();
    });
}

void ContactSidePanel::setView(View view)
{
    const bool leaving = (view_ == View::orders || view_ == View::statement) && view == View::details;
    view_ = view;
    if (view != View::chat) conversationId_.reset();
    rebuild();
    if (leaving) reloadFigures();
}

void ContactSidePanel::showChatLoading(const QString& title)
{
    chatTitle_ = title;
    conversationId_.reset();
    view_ = View::chat;
    rebuild();
}

void ContactSidePanel::showChatOpen(const QString& title, const QString& conversationId)
{
    chatTitle_ = title;
    conversationId_ = conversationId;
    view_ = View::chat;
    rebuild();
}

void ContactSidePanel::rebuild()
{
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        // Out of the tree at once; deleted once the event that rebuilt it is done.
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    switch (view_) {
    case View::details: buildDetails(); break;
    case View::orders: buildOrders(); break;
    case View::statement: buildStatement(); break;
    case View::chat: buildChat(); break;
    }
    layout_->addWidget(content_);
    // Shown in this frame, not after the layout's queued show.
    content_->show();
}

QWidget* ContactSidePanel::header(const QString& title, bool backButton, std::function<void()> back)
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    if (backButton) {
        auto* b = flatButton(QStringLiteral("\u2190"), contactText("Back", "رجوع"), bar);
        b->setObjectName(QStringLiteral("panelBack"));
        connect(b, &QPushButton::clicked, this, back);
        row->addWidget(b);
    }
    auto* t = new QLabel(title, bar);
    t->setObjectName(QStringLiteral("panelTitle"));
    QFont f = t->font();
    f.setWeight(QFont::DemiBold);
    t->setFont(f);
    row->addWidget(t, 1);
    return bar;
}

void ContactSidePanel::buildDetails()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(page);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->addStretch();
    auto* full = flatButton(QStringLiteral("\u2197 ") + contactText("Full View", "عرض كامل"),
                            contactText("Full View", "عرض كامل"), bar);
    full->setObjectName(QStringLiteral("fullViewButton"));
    connect(full, &QPushButton::clicked, this, &ContactSidePanel::fullViewRequested);
    auto* close = flatButton(QStringLiteral("\u2715"), contactText("Close", "إغلاق"), bar);
    close->setObjectName(QStringLiteral("panelClose"));
    connect(close, &QPushButton::clicked, this, &ContactSidePanel::closeRequested);
    row->addWidget(full);
    row->addWidget(close);
    v->addWidget(bar);

    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* b = new QVBoxLayout(body);
    b->setContentsMargins(12, 4, 12, 12);
    b->setSpacing(10);
    b->addWidget(profileCard());
    if (QWidget* info = infoRows()) b->addWidget(info);
    b->addWidget(attendanceCard());
    b->addWidget(figureRow());
    b->addStretch();
    scroll->setWidget(body);
    v->addWidget(scroll, 1);
    content_ = page;
}

QWidget* ContactSidePanel::profileCard()
{
    const auto& s = AppTheme::current().scheme;
    auto* card = ContactWidgets::card(nullptr, QStringLiteral("profileCard"));
    auto* row = new QHBoxLayout(card);
    const bool individual = contact_.type == QLatin1String("individual");
    row->addWidget(ContactWidgets::avatar(contact_.image, individual ? 0xe7fd : 0xe0af, 48, card));
    auto* col = new QVBoxLayout;
    auto* name = new QLabel(contact_.name, card);
    name->setObjectName(QStringLiteral("panelName"));
    QFont f = name->font();
    f.setPointSize(12);
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    col->addWidget(name);
    auto* chips = new QHBoxLayout;
    const QString type = individual ? contactText("Individual", "فرد") : contactText("Business", "شركة");
    chips->addWidget(ContactWidgets::chip(contactScreensAreArabic() ? type : type.toUpper(),
                                          individual ? QColor(0x1E88E5) : QColor(0x8E44AD), card));
    if (contact_.id) chips->addWidget(ContactWidgets::chip(QStringLiteral("#") + *contact_.id, s.primary, card));
    chips->addStretch();
    col->addLayout(chips);
    row->addLayout(col, 1);
    return card;
}

QWidget* ContactSidePanel::infoRows()
{
    struct Row {
        std::optional<QString> value;
        QString shown;
        char16_t icon;
        QColor colour;
        std::function<void()> tap;
        const char* name;
    };
    const auto& colors = AppTheme::current().colors;
    std::vector<Row> rows;
    if (hasText(contact_.username))
        rows.push_back({contact_.username, *contact_.username, 0xe0c9, QColor(0x1E88E5),
                        [this] { emit chatRequested(contact_); }, "usernameRow"});
    if (hasText(contact_.phoneNumber))
        rows.push_back({contact_.phoneNumber, formatPhoneWithFlag(contact_.phoneNumber), 0xe0cd, colors.success,
                        [phone = *contact_.phoneNumber] {
                            QDesktopServices::openUrl(QUrl(QStringLiteral("tel:") + phone));
                        },
                        "phoneRow"});
    if (hasText(contact_.email)) rows.push_back({contact_.email, *contact_.email, 0xe0be, colors.warning, {}, "emailRow"});
    if (hasText(contact_.address))
        rows.push_back({contact_.address, *contact_.address, 0xe55f, colors.error, {}, "addressRow"});
    if (hasText(contact_.position))
        rows.push_back({contact_.position, *contact_.position, 0xe8f9, QColor(0x8E44AD), {}, "positionRow"});
    if (rows.empty()) return nullptr;
    auto* card = ContactWidgets::card(nullptr, QStringLiteral("infoCard"));
    auto* v = new QVBoxLayout(card);
    for (const Row& r : rows) {
        auto* line = new QPushButton(card);
        line->setObjectName(QString::fromLatin1(r.name));
        line->setFlat(true);
        line->setEnabled(bool(r.tap));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(4, 2, 4, 2);
        h->addWidget(ContactWidgets::icon(r.icon, r.colour, 16, line));
        auto* text = new QLabel(r.shown, line);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.onSurface.name()));
        h->addWidget(text, 1);
        line->setMinimumHeight(32);
        if (r.tap) connect(line, &QPushButton::clicked, this, r.tap);
        v->addWidget(line);
    }
    return card;
}

QWidget* ContactSidePanel::attendanceCard()
{
    auto* card = ContactWidgets::card(nullptr, QStringLiteral("attendanceCard"));
    auto* row = new QHBoxLayout(card);
    row->addWidget(ContactWidgets::icon(0xe86c, AppTheme::current().colors.success, 22, card));
    auto* col = new QVBoxLayout;
    col->addWidget(new QLabel(contactText("Attendance", "الحضور"), card));
    auto* value = new QLabel(attendanceText(figures_.attendance, loading_), card);
    value->setObjectName(QStringLiteral("attendanceValue"));
    QFont f = value->font();
    f.setPointSize(13);
    f.setWeight(QFont::Bold);
    value->setFont(f);
    col->addWidget(value);
    row->addLayout(col, 1);
    row->addWidget(new QLabel(QStringLiteral("\u203A"), card));
    return card;
}

QWidget* ContactSidePanel::figureTile(const QString& caption, const QString& value, char16_t glyph,
                                      const QColor& colour, std::function<void()> tap, const QString& objectName)
{
    auto* tile = new QPushButton;
    tile->setObjectName(objectName);
    tile->setFlat(true);
    tile->setMinimumHeight(84);
    tile->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; background: %2; }")
                            .arg(QColor(colour.red(), colour.green(), colour.blue(), 80).name(QColor::HexArgb),
                                 QColor(colour.red(), colour.green(), colour.blue(), 20).name(QColor::HexArgb)));
    auto* v = new QVBoxLayout(tile);
    // Glyphs of the bundled icon font: the system fonts may lack emoji.
    auto* icon = ContactWidgets::icon(glyph, colour, 18, tile);
    icon->setObjectName(objectName + QStringLiteral("Icon"));
    icon->setProperty("glyph", int(glyph));
    icon->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    auto* val = new QLabel(value, tile);
    val->setObjectName(objectName + QStringLiteral("Value"));
    val->setAlignment(Qt::AlignCenter);
    val->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 13px; border: none; background: "
                                      "transparent;")
                           .arg(colour.name()));
    auto* cap = new QLabel(caption, tile);
    cap->setAlignment(Qt::AlignCenter);
    cap->setStyleSheet(QStringLiteral("font-size: 11px; border: none; background: transparent;"));
    v->addWidget(icon, 0, Qt::AlignHCenter);
    v->addWidget(val);
    v->addWidget(cap);
    connect(tile, &QPushButton::clicked, this, std::move(tap));
    return tile;
}

QWidget* ContactSidePanel::figureRow()
{
    const auto& colors = AppTheme::current().colors;
    const auto& s = AppTheme::current().scheme;
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    const QString dots = QStringLiteral("...");
    h->addWidget(figureTile(contactText("Orders", "الطلبات"), loading_ ? dots : QString::number(figures_.orderCount),
                            char16_t(0xe8cc), QColor(0x1E88E5),
                            [this] {
                                if (figures_.orderCount < 1)
                                    EnhancedSnackBar::showInfo(this, contactText("No orders for this contact",
                                                                                 "لا توجد طلبات لجهة الاتصال هذه"));
                                else if (contact_.id)
                                    setView(View::orders);
                            },
                            QStringLiteral("ordersTile")),
                 1);
    h->addWidget(figureTile(contactText("Tasks", "المهام"), loading_ ? dots : QString::number(figures_.openTaskCount),
                            char16_t(0xe85d), colors.warning,
                            [this] {
                                if (figures_.openTaskCount < 1)
                                    EnhancedSnackBar::showInfo(this, contactText("No open tasks for this contact",
                                                                                 "لا توجد مهام مفتوحة لجهة الاتصال هذه"));
                                else if (contact_.id)
                                    ContactWidgets::openRoute(this, QStringLiteral("/task_details"),
                                                              {{QStringLiteral("contactId"), *contact_.id}},
                                                              [self = QPointer<ContactSidePanel>(this)] {
                                                                  if (self) self->reloadFigures();
                                                              });
                            },
                            QStringLiteral("tasksTile")),
                 1);
    const bool owes = figures_.balanceUsd >= 0;
    h->addWidget(figureTile(contactText("Balance", "الرصيد"), loading_ ? dots : balanceText(figures_.balanceUsd),
                            owes ? char16_t(0xe850) : char16_t(0xe5db),
                            owes ? colors.success : s.error,
                            [this] {
                                if (contact_.id) setView(View::statement);
                            },
                            QStringLiteral("balanceTile")),
                 1);
    return row;
}

void ContactSidePanel::buildOrders()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(header(contactText("Orders - ", "الطلبات - ") + contact_.name, true, [this] { setView(View::details); }));
    const QVariantMap args{{QStringLiteral("contactId"), contact_.id.value_or(QString())},
                           {QStringLiteral("contactName"), contact_.name},
                           {QStringLiteral("embedded"), true}};
    QWidget* body = PageRegistry::has(QStringLiteral("/contact_orders"))
                        ? PageRegistry::create(QStringLiteral("/contact_orders"), args)
                        : nullptr;
    if (!body) {
        body = new QLabel(contactText("Coming Soon", "قريباً"));
        static_cast<QLabel*>(body)->setAlignment(Qt::AlignCenter);
        body->setObjectName(QStringLiteral("comingSoonText"));
    }
    v->addWidget(body, 1);
    content_ = page;
}

void ContactSidePanel::buildStatement()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    const QVariantMap args{{QStringLiteral("contactId"), contact_.id.value_or(QString())},
                           {QStringLiteral("embedded"), true}};
    QWidget* body = PageRegistry::has(QStringLiteral("/contact_statement"))
                        ? PageRegistry::create(QStringLiteral("/contact_statement"), args)
                        : nullptr;
    if (!body) {
        // Until the statement page exists: a back bar and the placeholder.
        v->addWidget(header(contact_.name, true, [this] { setView(View::details); }));
        body = new QLabel(contactText("Coming Soon", "قريباً"));
        static_cast<QLabel*>(body)->setAlignment(Qt::AlignCenter);
        body->setObjectName(QStringLiteral("comingSoonText"));
    }
    v->addWidget(body, 1);
    content_ = page;
}

void ContactSidePanel::buildChat()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto* bar = header(chatTitle_, true, [this] { emit chatClosed(); });
    auto* close = flatButton(QStringLiteral("\u2715"), contactText("Close", "إغلاق"), bar);
    close->setObjectName(QStringLiteral("chatClose"));
    connect(close, &QPushButton::clicked, this, &ContactSidePanel::chatClosed);
    static_cast<QHBoxLayout*>(bar->layout())->addWidget(close);
    v->addWidget(bar);
    QWidget* body = nullptr;
    if (conversationId_ && PageRegistry::has(QLatin1String(PageRegistry::kChat)))
        body = PageRegistry::create(QLatin1String(PageRegistry::kChat),
                                    {{QStringLiteral("conversationId"), *conversationId_},
                                     {QStringLiteral("chatName"), chatTitle_}});
    if (!body) {
        auto* wait = new QLabel(conversationId_ ? contactText("Coming Soon", "قريباً") : QStringLiteral("\u231B"));
        wait->setObjectName(conversationId_ ? QStringLiteral("comingSoonText") : QStringLiteral("chatLoading"));
        wait->setAlignment(Qt::AlignCenter);
        body = wait;
    }
    v->addWidget(body, 1);
    content_ = page;
}

}  // namespace orvo
