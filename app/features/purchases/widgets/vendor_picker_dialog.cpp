/*
 * Lets the user pick one contact from a searchable list held in memory. The full set stays in
 * contacts_; each change of the search text makes refill() ask candidates() for the matches, keep
 * them in shown_ and write one list row for each. A row number is therefore also a position in
 * shown_, which is how choose() turns a click back into a contact. Until choose() succeeds,
 * chosen_ stays empty.
 */
#include "app/features/purchases/widgets/vendor_picker_dialog.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/utils/phone_number_utils.h"
#include "app/utils/search_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

VendorPickerDialog::VendorPickerDialog(std::vector<Contact> contacts, QWidget* parent)
    : QDialog(parent), contacts_(std::move(contacts))
{
    setObjectName(QStringLiteral("vendorPicker"));
    // Set before the first text is built, because t() picks its language from the layout
    // direction.
    setLayoutDirection(AppLocalizations::of(parent).localeName() == QLatin1String("en") ? Qt::LeftToRight
                                                                                          : Qt::RightToLeft);
    setWindowTitle(t("Select Vendor", "اختر المورد"));
    resize(420, 520);
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(windowTitle()), this);
    v->addWidget(title);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("vendorSearch"));
    search_->setPlaceholderText(t("Search vendors...", "ابحث عن مورد..."));
    search_->setClearButtonEnabled(true);
    v->addWidget(search_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("vendorList"));
    v->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(this);
    select_ = buttons->addButton(t("Select", "اختيار"), QDialogButtonBox::AcceptRole);
    select_->setObjectName(QStringLiteral("selectVendor"));
    buttons->addButton(t("Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
    v->addWidget(buttons);
    connect(search_, &QLineEdit::textChanged, this, &VendorPickerDialog::refill);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { select_->setEnabled(row >= 0); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    connect(select_, &QPushButton::clicked, this, [this] { choose(list_->currentRow()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refill();
}

QString VendorPickerDialog::t(const char* english, const char* arabic) const
{
    return layoutDirection() == Qt::LeftToRight ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
}

// Keeps deleted and walk-in contacts out even when the query is empty, which otherwise matches
// everyone. The result holds copies, so it stays valid without the input.
std::vector<Contact> VendorPickerDialog::candidates(const std::vector<Contact>& contacts, const QString& query)
{
    const QString q = query.trimmed().toLower();
    std::vector<Contact> found;
    for (const Contact& c : contacts) {
        if (c.deletedAt || Contact::isWalkInName(c.name)) continue;
        // As the contacts list searches: Arabic letters folded, any digits.
        const bool matches = q.isEmpty() || searchTextContains(c.name, q) ||
                             (c.phoneNumber && phoneNumberContains(*c.phoneNumber, q));
        if (matches) found.push_back(c);
    }
    std::stable_sort(found.begin(), found.end(), [](const Contact& a, const Contact& b) {
        // The vendor flag outranks the name: a vendor "Z" comes before a plain contact "A".
        // Contacts equal in both keep their input order.
        if (a.isVendor != b.isVendor) return a.isVendor;
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return found;
}

void VendorPickerDialog::refill()
{
    shown_ = candidates(contacts_, search_->text());
    list_->clear();
    for (const Contact& c : shown_) {
        QString text = c.name;
        // The phone isolated: after an Arabic name its digits took the name's
        // direction and "+961 71111111" read "71111111 961+".
        if (c.phoneNumber && !c.phoneNumber->isEmpty())
            text += QStringLiteral("  \u00B7  ") + figureInLine(*c.phoneNumber, true);
        if (c.isVendor) text += QStringLiteral("  [VENDOR]");
        list_->addItem(text);
    }
    if (!shown_.empty()) list_->setCurrentRow(0);
    // Set here as well as through currentRowChanged: a list that is empty from the start stays at
    // row -1, so no signal comes to disable the button.
    select_->setEnabled(!shown_.empty());
}

void VendorPickerDialog::choose(int row)
{
    // currentRow() is -1 when nothing is selected; such a row leaves the dialog open.
    if (row < 0 || row >= int(shown_.size())) return;
    // Stored before accept(), so whoever reacts to the dialog closing can already read it.
    chosen_ = shown_[std::size_t(row)];
    accept();
}

}  // namespace orvo

#include "moc_vendor_picker_dialog.cpp"
