#include "app/features/nursery/widgets/contact_search_dialog.h"

#include "app/features/contacts/widgets/contact_text.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr char16_t kSearchIcon = 0xe8b6;
constexpr char16_t kCheckIcon = 0xe5ca;

QWidget* headerBar(QDialog* dialog)
{
    const auto& theme = AppTheme::current();
    auto* bar = new QFrame(dialog);
    bar->setObjectName(QStringLiteral("contactSearchHeader"));
    bar->setStyleSheet(QStringLiteral("QFrame#contactSearchHeader { background: %1; } QLabel { color: %2; }")
                           .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    auto* h = new QHBoxLayout(bar);
    auto* icon = new QLabel(bar);
    icon->setPixmap(MaterialIcons::pixmap(kSearchIcon, theme.scheme.onPrimary, 22, dialog->devicePixelRatioF()));
    h->addWidget(icon);
    auto* title = new QLabel(contactText("Select Parent/Guardian Contact", "اختيار جهة اتصال ولي الأمر"), bar);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    h->addWidget(title, 1);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("contactSearchClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    h->addWidget(close);
    return bar;
}

}  // namespace

ContactSearchDialog::ContactSearchDialog(std::vector<Contact> contacts, std::optional<QString> selectedContactId,
                                         QWidget* parent)
    : QDialog(parent), contacts_(std::move(contacts)), selectedId_(std::move(selectedContactId))
{
    setObjectName(QStringLiteral("contactSearchDialog"));
    setModal(true);
    setMaximumSize(600, 700);
    resize(560, 620);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(headerBar(this));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("contactSearchField"));
    search_->setPlaceholderText(contactText("Search by name, phone, or email...", "ابحث بالاسم أو الهاتف أو البريد الإلكتروني..."));
    search_->setClearButtonEnabled(true);
    search_->addAction(MaterialIcons::icon(kSearchIcon, AppTheme::current().colors.textSecondary, 18),
                       QLineEdit::LeadingPosition);
    v->addWidget(search_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("contactSearchCount"));
    v->addWidget(count_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    v->addWidget(divider);
    body_ = new QStackedWidget(this);
    list_ = new QListWidget(body_);
    list_->setObjectName(QStringLiteral("contactSearchList"));
    empty_ = new QLabel(body_);
    empty_->setAlignment(Qt::AlignCenter);
    body_->addWidget(list_);
    body_->addWidget(empty_);
    v->addWidget(body_, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(contactText("Cancel", "إلغاء"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    if (selectedId_) {
        clear_ = new QPushButton(contactText("Clear Selection", "مسح الاختيار"), this);
        clear_->setObjectName(QStringLiteral("clearSelection"));
        connect(clear_, &QPushButton::clicked, this, [this] { finish(Outcome::cleared); });
        footer->addWidget(clear_);
    }
    v->addLayout(footer);
    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseRow(list_->row(item)); });
    refresh();
    search_->setFocus();
}

std::vector<Contact> ContactSearchDialog::matching(const std::vector<Contact>& contacts, const QString& query)
{
    if (query.isEmpty()) return contacts;
    std::vector<Contact> found;
    for (const Contact& c : contacts) {
        if (c.name.toLower().contains(query) || (c.phoneNumber && c.phoneNumber->contains(query)) ||
            (c.email && c.email->toLower().contains(query)))
            found.push_back(c);
    }
    return found;
}

void ContactSearchDialog::setSearchText(const QString& text)
{
    search_->setText(text);
}

void ContactSearchDialog::refresh()
{
    const QString query = search_->text().toLower();
    shown_ = matching(contacts_, query);
    const auto n = qsizetype(shown_.size());
    count_->setVisible(!query.isEmpty());
    count_->setText(contactScreensAreArabic() ? QStringLiteral("جهات الاتصال المطابقة: %1").arg(n)
                                           : QStringLiteral("%1 contact%2 found").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
    list_->clear();
    const auto& theme = AppTheme::current();
    for (const Contact& c : shown_) {
        const bool current = selectedId_ && c.id == selectedId_;
        QString text = c.name;
        if (c.phoneNumber && !c.phoneNumber->isEmpty()) text += QStringLiteral("\n\u260E ") + *c.phoneNumber;
        if (c.email && !c.email->isEmpty()) text += QStringLiteral("\n\u2709 ") + *c.email;
        auto* item = new QListWidgetItem(text, list_);
        if (current) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            item->setIcon(MaterialIcons::icon(kCheckIcon, theme.scheme.primary, 20));
            item->setData(Qt::UserRole, true);
        }
    }
    empty_->setText(query.isEmpty() ? contactText("No contacts available", "لا توجد جهات اتصال متاحة")
                                     : contactText("No contacts match your search", "لا توجد جهات اتصال مطابقة للبحث"));
    body_->setCurrentWidget(shown_.empty() ? static_cast<QWidget*>(empty_) : list_);
}

void ContactSearchDialog::chooseRow(int row)
{
    if (row < 0 || row >= int(shown_.size())) return;
    finish(Outcome::chosen, shown_[std::size_t(row)]);
}

void ContactSearchDialog::finish(Outcome outcome, std::optional<Contact> chosen)
{
    outcome_ = outcome;
    chosen_ = std::move(chosen);
    accept();
}

}  // namespace orvo
