#include "app/features/contacts/pages/contact_side_panel.h"

#include "app/data/app_database.h"
#include "app/features/contacts/pages/contact_notes_section.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/models/invoice.h"
#include "app/pages/page_registry.h"
#include "app/pages/screen_parts.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/theme/readable_tone.h"
#include "app/utils/phone_number_utils.h"
#include "app/widgets/plain_tool_tip.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvo {

namespace {

// A chip that shows as much of its text as the row leaves it, ending in an
// ellipsis: a long id never widens the panel, yet a short one shows whole.
// Its text and tooltip hold the whole value.
class ElidedChip : public QLabel {
public:
    using QLabel::QLabel;

    [[nodiscard]] QSize minimumSizeHint() const override
    {
        const QMargins m = contentsMargins();
        return {m.left() + m.right() + fontMetrics().horizontalAdvance(QStringLiteral("#\u2026")),
                QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        const QRect r = contentsRect();
        // An id reads left to right in either language, its ellipsis at its end.
        p.drawText(r, Qt::AlignCenter | Qt::TextForceLeftToRight,
                   fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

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

ContactSidePanel::ContactSidePanel(FiguresSource source, AppDatabase* db, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), db_(db)
{
    setObjectName(QStringLiteral("contactSidePanel"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    buildDetails();
    layout_->addWidget(details_);
    refreshDetails();
    buildBackKeys();
}

void ContactSidePanel::buildBackKeys()
{
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left),
                                    QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, &ContactSidePanel::goBack);
        backKeys_ << shortcut;
    }
}

void ContactSidePanel::goBack()
{
    switch (view_) {
    case View::orders:
    case View::statement: setView(View::details); break;
    case View::document: setView(View::statement); break;
    case View::details:
    case View::chat: break;  // the chat closes through its own bar
    }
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
    rebuild();
    reloadFigures();
    notes_->showContact(contact.id);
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
        refreshFigures();
        return;
    }
    const QString id = *contact_.id;
    source_(id, [self = QPointer<ContactSidePanel>(this), generation, id](ContactFigures figures) {
        // Only the answer for the contact still shown is applied.
        if (!self || generation != self->generation_ || self->contact_.id != id) return;
        self->figures_ = std::move(figures);
        self->loading_ = false;
        self->refreshFigures();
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
    // The keys go back only where there is a page to go back from.
    const bool pushed = view_ == View::orders || view_ == View::statement || view_ == View::document;
    for (QShortcut* key : backKeys_) key->setEnabled(pushed);
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        // Out of the tree at once; deleted once the event that rebuilt it is done.
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    switch (view_) {
    case View::details:
        refreshDetails();
        details_->show();
        return;
    case View::orders: buildOrders(); break;
    case View::statement: buildStatement(); break;
    case View::document: buildDocument(); break;
    case View::chat: buildChat(); break;
    }
    details_->hide();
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
        // The icon font's arrow, pointing to where the reading starts: a text
        // "←" pointed away from the start on the Arabic page.
        auto* b = flatButton(QString(), contactText("Back", "رجوع"), bar);
        b->setIcon(MaterialIcons::icon(isRightToLeft() ? 0xe5c8 : 0xe5c4, AppTheme::current().scheme.onSurface, 20));
        b->setIconSize(QSize(20, 20));
        b->setObjectName(QStringLiteral("panelBack"));
        connect(b, &QPushButton::clicked, this, back);
        row->addWidget(b);
    }
    auto* t = new QLabel(title, bar);
    t->setObjectName(QStringLiteral("panelTitle"));
    // Beside the arrow in either direction: a Latin name aligned by its own
    // direction stood at the far side, by the close button.
    t->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    QFont f = t->font();
    f.setWeight(QFont::DemiBold);
    t->setFont(f);
    row->addWidget(t, 1);
    return bar;
}

QWidget* ContactSidePanel::detailsBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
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
    return bar;
}

void ContactSidePanel::buildDetails()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(detailsBar(page));
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the panel's width; only its height scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each part is made inside its final parent: a styled tree moved under
    // another parent is polished again, widget by widget.
    auto* body = new QWidget;
    scroll->setWidget(body);
    // A narrow page (a half pane) would squeeze the panel below what its cards
    // need and cut them at the edge: the panel asks for the body's width, and
    // the list beside it gives the room up.
    detailsScroll_ = scroll;
    body->installEventFilter(this);
    auto* b = new QVBoxLayout(body);
    b->setContentsMargins(12, 4, 12, 12);
    b->setSpacing(10);
    b->addWidget(profileCard(body));
    b->addWidget(infoRows(body));
    noUsername_ = new QLabel(contactText("No Orvo username: add one with Edit to send this contact messages.",
                                         "لا يوجد اسم مستخدم أورفو: أضفه من خلال التعديل لمراسلة جهة الاتصال هذه."),
                             body);
    noUsername_->setObjectName(QStringLiteral("noUsernameNote"));
    noUsername_->setWordWrap(true);
    noUsername_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-style: italic;")
                                   .arg(AppTheme::current().scheme.onSurface.name()));
    b->addWidget(noUsername_);
    b->addWidget(attendanceCard(body));
    b->addWidget(figureRow(body));
    notes_ = new ContactNotesSection(db_, ContactPrompts::dialogs(), body);
    connect(notes_, &ContactNotesSection::viewAllRequested, this, &ContactSidePanel::notesViewRequested);
    b->addWidget(notes_);
    b->addStretch();
    v->addWidget(scroll, 1);
    details_ = page;
    for (const InfoRow* r : {&username_, &phone_, &email_, &address_, &position_}) laidOut_.push_back(r->line);
    for (const Tile* t : {&orders_, &tasks_, &balance_}) laidOut_.push_back(t->button);
    for (QObject* card : body->children())
        if (auto* w = qobject_cast<QWidget*>(card); w && w->layout()) laidOut_.push_back(w);
    laidOut_.push_back(body);
}

void ContactSidePanel::settleLayout()
{
    // Rows shown, hidden or given new text would be laid out by queued
    // requests, a frame after this one is painted: lay them out now, innermost first.
    for (QWidget* w : laidOut_) w->layout()->activate();
}

QWidget* ContactSidePanel::profileCard(QWidget* parent)
{
    auto* card = ScreenParts::card(parent, QStringLiteral("profileCard"));
    auto* row = new QHBoxLayout(card);
    avatar_ = new QLabel(card);
    avatar_->setFixedSize(48, 48);
    row->addWidget(avatar_);
    auto* col = new QVBoxLayout;
    name_ = new QLabel(card);
    name_->setObjectName(QStringLiteral("panelName"));
    QFont f = name_->font();
    f.setPointSize(12);
    f.setWeight(QFont::DemiBold);
    name_->setFont(f);
    col->addWidget(name_);
    auto* chips = new QHBoxLayout;
    typeChip_ = new QLabel(card);
    typeChip_->setObjectName(QStringLiteral("typeChip"));
    idChip_ = new ElidedChip(card);
    idChip_->setStyleSheet(ScreenParts::chipStyle(AppTheme::current().scheme.primary));
    idChip_->setObjectName(QStringLiteral("idChip"));
    chips->addWidget(typeChip_);
    chips->addWidget(idChip_);
    chips->addStretch();
    col->addLayout(chips);
    row->addLayout(col, 1);
    return card;
}

void ContactSidePanel::refreshProfile()
{
    const bool individual = contact_.type == QLatin1String("individual");
    const std::pair<QByteArray, bool> avatar{contact_.image.value_or(QByteArray()), individual};
    // Decoding and scaling a picture is the dear part of a selection: only when it changed.
    if (shownAvatar_ != avatar) {
        avatar_->setPixmap(ScreenParts::avatarPixmap(contact_.image, individual ? 0xe7fd : 0xe0af, 48));
        shownAvatar_ = avatar;
    }
    name_->setText(contact_.name);
    // A label aligns by its text's own direction: a Latin name on a
    // right-to-left page would stand away from the avatar, at the far side.
    const Qt::Alignment readingStart = Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    name_->setAlignment(readingStart);
    const QString type = individual ? contactText("Individual", "فرد") : contactText("Business", "شركة");
    typeChip_->setText(contactScreensAreArabic() ? type : type.toUpper());
    if (shownIndividual_ != individual) {
        const QColor colour = individual ? QColor(0x1E88E5) : QColor(0x8E44AD);
        QColor tint = colour;
        tint.setAlphaF(0.12);
        typeChip_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px; "
                                                "font-size: 12px; font-weight: 600;")
                                     .arg(tint.name(QColor::HexArgb),
                                          readableTone(colour, toneOver(tint, AppTheme::current().cardColor), 5.0).name()));
        shownIndividual_ = individual;
    }
    idChip_->setText(contact_.id ? QStringLiteral("#") + *contact_.id : QString());
    idChip_->setToolTip(plainToolTip(idChip_->text()));
    idChip_->setVisible(contact_.id.has_value());
}

QWidget* ContactSidePanel::infoRows(QWidget* parent)
{
    const auto& colors = AppTheme::current().colors;
    auto* card = ScreenParts::card(parent, QStringLiteral("infoCard"));
    auto* v = new QVBoxLayout(card);
    const auto row = [&](char16_t icon, const QColor& colour, const char* name, bool tappable) {
        InfoRow r;
        r.line = new QPushButton(card);
        r.line->setObjectName(QString::fromLatin1(name));
        r.line->setFlat(true);
        // A line of the card, not a filled button: the text reads on the card's colour.
        r.line->setProperty("variant", QStringLiteral("text"));
        r.line->setEnabled(tappable);
        auto* h = new QHBoxLayout(r.line);
        h->setContentsMargins(4, 2, 4, 2);
        h->addWidget(ScreenParts::icon(icon, colour, 16, r.line));
        r.text = new QLabel(r.line);
        r.text->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.onSurface.name()));
        h->addWidget(r.text, 1);
        r.line->setMinimumHeight(32);
        v->addWidget(r.line);
        return r;
    };
    username_ = row(0xe0c9, QColor(0x1E88E5), "usernameRow", true);
    phone_ = row(0xe0cd, colors.success, "phoneRow", true);
    email_ = row(0xe0be, colors.warning, "emailRow", false);
    address_ = row(0xe55f, colors.error, "addressRow", false);
    position_ = row(0xe8f9, QColor(0x8E44AD), "positionRow", false);
    // The taps read the contact shown when they happen, not the one the row was built for.
    connect(username_.line, &QPushButton::clicked, this, [this] { emit chatRequested(contact_); });
    connect(phone_.line, &QPushButton::clicked, this, [this] {
        if (hasText(contact_.phoneNumber))
            QDesktopServices::openUrl(QUrl(QStringLiteral("tel:") + *contact_.phoneNumber));
    });
    infoCard_ = card;
    return card;
}

void ContactSidePanel::refreshInfoRows()
{
    // Beside its icon at the reading start, whatever the value's own script.
    const Qt::Alignment readingStart = Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    const auto set = [readingStart](InfoRow& r, const std::optional<QString>& value, const QString& shown) {
        const bool has = hasText(value);
        r.text->setAlignment(readingStart);
        if (has) r.text->setText(shown);
        r.line->setVisible(has);
        return has;
    };
    bool any = set(username_, contact_.username, contact_.username.value_or(QString()));
    any |= set(phone_, contact_.phoneNumber,
               hasText(contact_.phoneNumber) ? formatPhoneWithFlag(contact_.phoneNumber) : QString());
    any |= set(email_, contact_.email, contact_.email.value_or(QString()));
    any |= set(address_, contact_.address, contact_.address.value_or(QString()));
    any |= set(position_, contact_.position, contact_.position.value_or(QString()));
    infoCard_->setVisible(any);
    noUsername_->setVisible(!hasText(contact_.username));
}

void ContactSidePanel::refreshDetails()
{
    refreshProfile();
    refreshInfoRows();
    refreshFigures();
}

QVBoxLayout* ContactSidePanel::newView()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    content_ = page;
    return v;
}

void ContactSidePanel::buildOrders()
{
    QVBoxLayout* v = newView();
    v->addWidget(header(contactText("Orders - ", "الطلبات - ") + contact_.name, true, [this] { setView(View::details); }));
    QWidget* body = PageRegistry::open(routes::contactOrders,
                                       routes::ContactOrdersArgs{contact_.id.value_or(QString()), contact_.name});
    if (body) v->addWidget(body, 1);
    else v->addStretch(1);
}

void ContactSidePanel::buildStatement()
{
    QVBoxLayout* v = newView();
    const routes::ContactStatementArgs::InvoiceTap openDocument = [this](const Invoice& invoice, const std::vector<Invoice>&, int) {
        if (!invoice.id) return;
        documentId_ = *invoice.id;
        setView(View::document);
    };
    QWidget* body = PageRegistry::open(
        routes::contactStatement,
        routes::ContactStatementArgs{contact_.id.value_or(QString()), [this] { setView(View::details); }, openDocument});
    if (!body) {
        // A contact gone meanwhile: the way back stays.
        v->addWidget(header(contact_.name, true, [this] { setView(View::details); }));
        body = new QWidget;
    }
    v->addWidget(body, 1);
}

// A document tapped in the statement, with the way back to it.
void ContactSidePanel::buildDocument()
{
    QVBoxLayout* v = newView();
    v->addWidget(header(contact_.name, true, [this] { setView(View::statement); }));
    QWidget* body = PageRegistry::open(routes::invoiceDetails, routes::InvoiceDetailsArgs{documentId_});
    if (!body) {
        body = new QLabel(contactText("Document not found", "المستند غير موجود"));
        static_cast<QLabel*>(body)->setAlignment(Qt::AlignCenter);
    }
    v->addWidget(body, 1);
}

void ContactSidePanel::buildChat()
{
    QVBoxLayout* v = newView();
    auto* bar = header(chatTitle_, true, [this] { emit chatClosed(); });
    auto* close = flatButton(QStringLiteral("\u2715"), contactText("Close", "إغلاق"), bar);
    close->setObjectName(QStringLiteral("chatClose"));
    connect(close, &QPushButton::clicked, this, &ContactSidePanel::chatClosed);
    static_cast<QHBoxLayout*>(bar->layout())->addWidget(close);
    v->addWidget(bar);
    QWidget* body = nullptr;
    if (conversationId_)
        body = PageRegistry::open(
            routes::chat, routes::ChatArgs{.conversationId = *conversationId_,
                                           .chatName = chatTitle_,
                                           // The panel's header holds the arrow; the keys and the mouse's back button go back too.
                                           .onBack = [this] { emit chatClosed(); }});
    if (!body) {
        // The conversation is still being found.
        auto* wait = new QLabel(QStringLiteral("\u231B"));
        wait->setObjectName(QStringLiteral("chatLoading"));
        wait->setAlignment(Qt::AlignCenter);
        body = wait;
    }
    v->addWidget(body, 1);
}

}  // namespace orvo

#include "moc_contact_side_panel.cpp"
