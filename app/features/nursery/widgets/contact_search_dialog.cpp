/*
 * Shows a searchable list of contacts and ends with one chosen, the selection cleared, or a plain
 * reject. Typing runs refresh(), which filters contacts_ into shown_ through matching() and
 * rebuilds the list with one item per entry in the same order. A click turns its row number back
 * into a contact through shown_, so the list and shown_ must change together. chooseRow() and the
 * clear button both end in finish(), which records the result and accepts the dialog. The rows are
 * painted by a delegate from data that refresh() stores in the items.
 */
#include "app/features/nursery/widgets/contact_search_dialog.h"
#include "app/features/nursery/widgets/school_icons.h"


#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Qt::UserRole itself is taken as well: refresh() stores there whether the row is the current
// contact, and paint() reads it.
constexpr int kRowPhoneRole = Qt::UserRole + 1;
constexpr int kRowEmailRole = Qt::UserRole + 2;
constexpr int kRowBadge = 40;
constexpr int kRowPad = 14;
constexpr int kRowLine = 18;

// One contact row: the initial in a round badge (primary for the current
// contact), the name, the phone and e-mail lines with their icons, a tick
// at the end of the current one, and a thin line under every row but the last.
class ContactRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height follows the lines paint() will draw and must change with it. A name alone would
    // need 42 but gets 60 for the badge; one extra line gives 60 too, and both phone and e-mail
    // give 78.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int lines = 1 + int(!index.data(kRowPhoneRole).toString().isEmpty()) + int(!index.data(kRowEmailRole).toString().isEmpty());
        return {option.rect.width(), std::max(kRowBadge + 2 * 10, 2 * 10 + 22 + (lines - 1) * kRowLine)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& theme = AppTheme::current();
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        // Text and icon are emptied so that the style draws only the row's background, such as the
        // selection or hover. The contents are painted by hand below.
        panel.text.clear();
        panel.icon = QIcon();
        option.widget->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, p, option.widget);
        const bool current = index.data(Qt::UserRole).toBool();
        const QString name = index.data(Qt::DisplayRole).toString();
        const QRect r = option.rect;
        // Positions below are worked out left to right, and this mirrors them within the row on a
        // right-to-left layout.
        const auto visual = [&](const QRect& logical) { return QStyle::visualRect(option.direction, r, logical); };
        // The view uses one painter for all rows, so pen, brush and font are put back at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect badge = visual(QRect(r.left() + kRowPad, r.center().y() - kRowBadge / 2, kRowBadge, kRowBadge));
        p->setPen(Qt::NoPen);
        p->setBrush(current ? theme.scheme.primary : theme.colors.surfaceVariant);
        p->drawEllipse(badge);
        QFont f = option.font;
        f.setBold(true);
        f.setPixelSize(16);
        p->setFont(f);
        p->setPen(current ? theme.scheme.onPrimary : theme.colors.textStrong);
        p->drawText(badge, Qt::AlignCenter, name.left(1).toUpper());

        // Room kept at the end of the row for the tick, so a long name is cut before it. In a row
        // 560 wide starting at 0, the text begins at 66 and is 479 wide, or 443 for the current
        // contact.
        const int check = current ? 22 + kRowPad : 0;
        const int left = r.left() + kRowPad + kRowBadge + 12;
        const int width = r.right() - kRowPad - check - left;
        int y = r.top() + 10;
        f = option.font;
        f.setPixelSize(14);
        f.setBold(current);
        p->setFont(f);
        p->setPen(theme.colors.textStrong);
        p->drawText(visual(QRect(left, y, width, 22)), Qt::AlignVCenter | Qt::AlignLeading,
                    QFontMetrics(f).elidedText(name, Qt::ElideRight, width));
        y += 22;
        f.setBold(false);
        f.setPixelSize(12);
        p->setFont(f);
        p->setPen(theme.colors.textSecondary);
        // y moves on only for a line that is drawn, so an e-mail without a phone takes the phone's
        // place and leaves no gap.
        for (const auto& [icon, role] : {std::pair{school_icon::phone, kRowPhoneRole}, std::pair{school_icon::email, kRowEmailRole}}) {
            const QString text = index.data(role).toString();
            if (text.isEmpty()) continue;
            p->drawPixmap(visual(QRect(left, y + 2, 14, 14)), MaterialIcons::cachedPixmap(icon, theme.colors.textSecondary, 14));
            p->drawText(visual(QRect(left + 20, y, width - 20, kRowLine)), Qt::AlignVCenter | Qt::AlignLeading,
                        QFontMetrics(f).elidedText(text, Qt::ElideRight, width - 20));
            y += kRowLine;
        }
        if (current)
            p->drawPixmap(visual(QRect(r.right() - kRowPad - 22, r.center().y() - 11, 22, 22)),
                          MaterialIcons::cachedPixmap(school_icon::check, theme.scheme.primary, 22));
        // The line spans the full row, so it needs no mirroring.
        if (index.row() + 1 < index.model()->rowCount()) {
            p->setPen(QPen(theme.colors.divider, 1));
            p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        }
        p->restore();
    }
};

QWidget* headerBar(QDialog* dialog)
{
    const auto& theme = AppTheme::current();
    auto* bar = new QFrame(dialog);
    bar->setObjectName(QStringLiteral("contactSearchHeader"));
    // The background is tied to the bar's object name so it does not spread to its children.
    // Renaming the bar without changing the selector would lose the colour.
    bar->setStyleSheet(QStringLiteral("QFrame#contactSearchHeader { background: %1; } QLabel { color: %2; }")
                           .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    auto* h = new QHBoxLayout(bar);
    auto* icon = new QLabel(bar);
    icon->setPixmap(MaterialIcons::pixmap(school_icon::search, theme.scheme.onPrimary, 22, dialog->devicePixelRatioF()));
    h->addWidget(icon);
    auto* title = new QLabel(inProgramLanguage("Select Parent/Guardian Contact", "اختيار جهة اتصال ولي الأمر"), bar);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    h->addWidget(title, 1);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("contactSearchClose"));
    // A drawn cross in the bar's ink: the typed one took the button's own
    // text colour, dark on the primary.
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, theme.scheme.onPrimary, 20));
    close->setIconSize({20, 20});
    close->setToolTip(inProgramLanguage("Close", "إغلاق"));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    h->addWidget(close);
    return bar;
}

}  // namespace

// Takes over the contacts and the id of the current one, if there is one. The search signal is
// connected after all the widgets refresh() writes to exist, and the first refresh() fills the
// list before the dialog is shown.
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
    search_->setPlaceholderText(inProgramLanguage("Search by name, phone, or email...", "ابحث بالاسم أو الهاتف أو البريد الإلكتروني..."));
    search_->setClearButtonEnabled(true);
    search_->addAction(MaterialIcons::icon(school_icon::search, AppTheme::current().colors.textSecondary, 18),
                       QLineEdit::LeadingPosition);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(12, 12, 12, 8);
    top->addWidget(search_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("contactSearchCount"));
    top->addWidget(count_);
    v->addLayout(top);
    // A thin line in the theme's divider colour (the frame's own line drew black).
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("contactSearchDivider"));
    divider->setFrameShape(QFrame::NoFrame);
    divider->setFixedHeight(1);
    // HexArgb keeps the divider's alpha; the plain name() would drop it and draw a translucent
    // colour at full strength.
    divider->setStyleSheet(QStringLiteral("QFrame#contactSearchDivider { background: %1; }")
                               .arg(AppTheme::current().colors.divider.name(QColor::HexArgb)));
    v->addWidget(divider);
    body_ = new QStackedWidget(this);
    list_ = new QListWidget(body_);
    list_->setObjectName(QStringLiteral("contactSearchList"));
    // setItemDelegate() does not take ownership, so the list is given as parent to delete the
    // delegate with it.
    list_->setItemDelegate(new ContactRowDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    // Lets the rows follow the mouse without a button held down, for the hover background.
    list_->setMouseTracking(true);
    auto* emptyBox = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(emptyBox);
    emptyIcon->setPixmap(MaterialIcons::pixmap(school_icon::searchOff, AppTheme::current().colors.textSecondary, 48, devicePixelRatioF()));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    empty_ = new QLabel(emptyBox);
    empty_->setObjectName(QStringLiteral("contactSearchEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.textSecondary.name()));
    emptyColumn->addWidget(empty_);
    emptyColumn->addStretch(1);
    // The order counts: refresh() switches by number, 0 for the list and 1 for the empty message.
    body_->addWidget(list_);
    body_->addWidget(emptyBox);
    v->addWidget(body_, 1);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 12);
    footer->addStretch(1);
    auto* cancel = new QPushButton(inProgramLanguage("Cancel", "إلغاء"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    // Without a current contact there is nothing to clear, and the button is not made at all.
    if (selectedId_) {
        clear_ = new QPushButton(inProgramLanguage("Clear Selection", "مسح الاختيار"), this);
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

// Keeps the contacts whose name, phone or e-mail contains `query`, in their given order. The query
// must already be in lower case, as refresh() passes it: names and e-mails are lowered here but
// the query is not, so "Ann" would miss even Ann. A contact without a phone or e-mail is matched
// on what it has, and an empty query returns them all.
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
    // The filtering follows from the field's textChanged signal, so setting the text it already
    // has does nothing.
    search_->setText(text);
}

void ContactSearchDialog::refresh()
{
    const QString query = search_->text().toLower();
    // chooseRow() indexes shown_ by list row, so the list is rebuilt from it below, one item each
    // and unsorted.
    shown_ = matching(contacts_, query);
    const auto n = qsizetype(shown_.size());
    count_->setVisible(!query.isEmpty());
    // The English plural depends on n: "1 contact found", but "0 contacts found" and "3 contacts
    // found".
    count_->setText(programIsArabic() ? QStringLiteral("جهات الاتصال المطابقة: %1").arg(n)
                                           : QStringLiteral("%1 contact%2 found").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
    list_->clear();
    for (const Contact& c : shown_) {
        const bool current = selectedId_ && c.id == selectedId_;
        // Giving the list as parent also appends the item, so no separate add is needed.
        auto* item = new QListWidgetItem(c.name, list_);
        item->setData(kRowPhoneRole, c.phoneNumber.value_or(QString()));
        item->setData(kRowEmailRole, c.email.value_or(QString()));
        item->setData(Qt::UserRole, current);
    }
    // Two reasons for an empty list: no contacts at all, or none that match what was typed.
    empty_->setText(query.isEmpty() ? inProgramLanguage("No contacts available", "لا توجد جهات اتصال متاحة")
                                     : inProgramLanguage("No contacts match your search", "لا توجد جهات اتصال مطابقة للبحث"));
    body_->setCurrentIndex(shown_.empty() ? 1 : 0);
}

void ContactSearchDialog::chooseRow(int row)
{
    // Refuses a row with no entry in shown_, including the -1 that QListWidget::row() gives for an
    // item it does not hold.
    if (row < 0 || row >= int(shown_.size())) return;
    finish(Outcome::chosen, shown_[std::size_t(row)]);
}

void ContactSearchDialog::finish(Outcome outcome, std::optional<Contact> chosen)
{
    // The result is stored before accept(), because accept() emits the dialog's signals and their
    // receivers may read it straight away. Cancel and the cross go through reject() and do not
    // pass here.
    outcome_ = outcome;
    chosen_ = std::move(chosen);
    accept();
}

}  // namespace orvo
