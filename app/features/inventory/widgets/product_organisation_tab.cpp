/*
 * Builds the page tab where a product's vendors and custom fields are shown and edited. The
 * widgets hold no product data of their own to rely on: refresh() redraws them from the page's
 * ProductDetailsState, and edits are written to that state first and drawn afterwards. Vendors are
 * picked through a search field whose suggestion list is rebuilt on typing, focus and hover, and a
 * name that matches no contact leads to the page's add-contact prompt. Custom fields are left to
 * CustomFieldsManager, which reports its edits back through callbacks. Loading and unread flags in
 * the state decide whether a list, a running bar or an error text shows.
 */
#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/product_organisation_tab.h"

#include "app/core/app_logger.h"
#include "app/data/data_service.h"
#include "app/features/inventory/widgets/custom_fields_manager.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// Holds the contact id of a suggestion row. The "Create" row carries an empty one, which is how
// the click handler tells the two apart.
constexpr int kVendorContactRole = Qt::UserRole + 1;
constexpr char16_t kStoreIcon = 0xe8d1;
constexpr char16_t kSearchIcon = 0xe8b6;
constexpr char16_t kDropDownIcon = 0xe5c5;
constexpr char16_t kCloseIcon = 0xe5cd;
constexpr char16_t kAddIcon = 0xe145;

// While a load runs: a running bar, not words.
QProgressBar* runningBar(const QString& objectName, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(objectName);
    // A minimum and maximum that are both 0 make Qt draw a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    return bar;
}

}  // namespace

// Keeps a reference to the page, which must therefore outlive the tab. Only the widgets are built
// here; the product's values arrive with refresh().
ProductOrganisationTab::ProductOrganisationTab(ProductDetailsPage& page) : page_(page)
{
    setObjectName(QStringLiteral("product_organisation_tab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(makeProductSectionHeader(this, productText("Vendors", "الموردون"), 0xe8d1 /* store */,
                                               "product_vendors_section"));
    column->addWidget(buildVendors());
    column->addSpacing(12);
    column->addWidget(makeProductSectionHeader(this, productText("Custom Fields", "حقول مخصصة"), 0xe429 /* tune */,
                                               "product_custom_fields_section"));
    // The stretch of 1 gives the custom fields the height that the vendors leave over.
    column->addWidget(buildCustomFields(), 1);
}

// Builds the count badge, the box of chips, the search field and the suggestion list, top to
// bottom. Visibility and contents are settled later by refreshVendors() and refreshSuggestions().
QWidget* ProductOrganisationTab::buildVendors()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("product_vendor_tile_icon"));
    header->addWidget(icon);
    header->addWidget(new QLabel(productText("Vendors", "الموردون"), box));
    header->addStretch(1);
    vendorCount_ = new QLabel(box);
    vendorCount_->setObjectName(QStringLiteral("product_vendor_count"));
    vendorCount_->setAlignment(Qt::AlignCenter);
    vendorCount_->setMinimumWidth(22);
    header->addWidget(vendorCount_);
    column->addLayout(header);

    vendorBox_ = new QFrame(box);
    vendorBox_->setObjectName(QStringLiteral("product_vendor_box"));
    vendorBox_->setCursor(Qt::PointingHandCursor);
    // A QFrame has no clicked signal, so eventFilter() turns a left button release on the box into
    // the start of editing.
    vendorBox_->installEventFilter(this);
    auto* boxColumn = new QVBoxLayout(vendorBox_);
    boxColumn->setContentsMargins(10, 8, 10, 8);
    chips_ = new QWidget(vendorBox_);
    chips_->setObjectName(QStringLiteral("product_vendor_chips"));
    // The layout installs itself on chips_, its parent; refreshVendors() gets it back through
    // chips_->layout().
    new FlowLayout(chips_, 8);
    vendorState_ = new QLabel(vendorBox_);
    vendorState_->setObjectName(QStringLiteral("product_vendor_state"));
    vendorsLoading_ = runningBar(QStringLiteral("product_vendors_loading"), vendorBox_);
    boxColumn->addWidget(chips_);
    boxColumn->addWidget(vendorState_);
    boxColumn->addWidget(vendorsLoading_);

    search_ = new QLineEdit(box);
    search_->setObjectName(QStringLiteral("product_vendor_search"));
    search_->setPlaceholderText(productText("Type to search or create vendor", "اكتب للبحث أو أنشئ مورداً"));
    // Added with an empty icon; the theme callback below supplies the picture, so that it can be
    // redrawn in new colours.
    QAction* lens = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    // Only a hint that a list opens; the clear button takes its place once typed.
    dropDown_ = search_->addAction(QIcon(), QLineEdit::TrailingPosition);
    // The tile's own colours, again after a theme switched while it shows.
    ThemeChange::follow(box, [this, icon, lens] {
        const ColorSchemeData& scheme = AppTheme::current().scheme;
        icon->setPixmap(MaterialIcons::icon(kStoreIcon, scheme.primary, 20).pixmap(20, 20));
        vendorCount_->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 1px 7px; }")
                .arg(scheme.primary.name(), scheme.onPrimary.name()));
        const QColor hint = QApplication::palette().color(QPalette::PlaceholderText);
        lens->setIcon(MaterialIcons::icon(kSearchIcon, hint, 18));
        dropDown_->setIcon(MaterialIcons::icon(kDropDownIcon, hint, 18));
    });
    // Chips, the box's border and the suggestions take the new colours.
    ThemeChange::whenApplied(box, [this] { refreshVendors(); });
    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, [this] {
        dropDown_->setVisible(search_->text().isEmpty());
        refreshSuggestions();
    });
    connect(search_, &QLineEdit::returnPressed, this, &ProductOrganisationTab::submitVendorSearch);
    suggestions_ = new QListWidget(box);
    suggestions_->setObjectName(QStringLiteral("product_vendor_suggestions"));
    // Without mouse tracking a widget gets move events only while a button is held.
    suggestions_->setMouseTracking(true);
    suggestions_->installEventFilter(this);
    connect(suggestions_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Copied out of the item first: addVendor() rebuilds the list, which deletes the item that
        // was clicked.
        const QString id = item->data(kVendorContactRole).toString();
        if (id.isEmpty()) {
            showAddContact(search_->text().trimmed());
            return;
        }
        for (const Contact& c : page_.contacts())
            if (c.id == id) {
                addVendor(c);
                break;
            }
    });
    column->addWidget(vendorBox_);
    column->addWidget(search_);
    column->addWidget(suggestions_);
    return box;
}

// Watches the vendor box, the search field and the suggestion list, and consumes nothing: each
// event goes on to the base class. The cross on a chip is a button that accepts its own mouse
// events, so clicking it does not reach the box as a tap.
bool ProductOrganisationTab::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == vendorBox_ && type == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        startEditingVendors();
    } else if (watched == search_ && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        // After the focus has moved, so the panel reads where it went.
        QTimer::singleShot(0, this, [this] { refreshSuggestions(); });
    } else if (watched == suggestions_ && (type == QEvent::Enter || type == QEvent::Leave)) {
        // The flag changes at once, but the redraw waits for the event loop, because it clears the
        // very list whose event is being delivered.
        hoveringSuggestions_ = type == QEvent::Enter;
        QTimer::singleShot(0, this, [this] { refreshSuggestions(); });
    }
    return QWidget::eventFilter(watched, event);
}

// Tapping the box while editing is already on only moves the keyboard to the search field.
void ProductOrganisationTab::startEditingVendors()
{
    if (!page_.state().isEditing_) page_.enableEditing();
    // Once the page has shown the field.
    const QPointer<QLineEdit> field(search_);
    // The field is hidden outside editing, so the visibility test leaves the focus alone if the
    // page did not switch to editing.
    QTimer::singleShot(0, this, [field] {
        if (field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
    });
}

// Shared by the vendor box and the custom fields, so both report a failed read in the same words.
QString ProductOrganisationTab::unreadText()
{
    return productText("These could not be read. Close the product and open it again.",
                       "تعذرت قراءة هذه البيانات. أغلق المنتج وافتحه مرة أخرى.");
}

QString ProductOrganisationTab::unreadStyle()
{
    return QStringLiteral("color: %1;").arg(AppTheme::current().scheme.error.name());
}

QWidget* ProductOrganisationTab::buildCustomFields()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    fieldsLoading_ = runningBar(QStringLiteral("product_custom_fields_loading"), box);
    // The first callback stores the edited list in the page's state before calling textsEdited(),
    // so the page already holds the new fields when it is told of the edit. The second lets the
    // manager ask for editing to start.
    fields_ = new CustomFieldsManager(
        [this](const std::vector<CustomField>& fields) {
            page_.state().customFields_ = fields;
            page_.textsEdited();
        },
        [this] { page_.enableEditing(); }, box);
    fieldsUnread_ = new QLabel(unreadText(), box);
    fieldsUnread_->setObjectName(QStringLiteral("product_custom_fields_unread"));
    fieldsUnread_->setWordWrap(true);
    fieldsUnread_->hide();
    column->addWidget(fieldsLoading_);
    column->addWidget(fieldsUnread_);
    column->addWidget(fields_, 1);
    return box;
}

void ProductOrganisationTab::refresh()
{
    refreshVendors();
    refreshCustomFields();
}

// Returns a chip parented to chips_; the caller puts it in the layout. An id with no matching
// contact still gets a chip, so "42" shows as "Contact #42" and can be removed like the others.
// The cross is added only while editing.
QWidget* ProductOrganisationTab::buildVendorChip(const QString& contactId, bool editing)
{
    const Contact* contact = nullptr;
    for (const Contact& c : page_.contacts())
        if (c.id == contactId) {
            contact = &c;
            break;
        }
    const QString name = contact ? contact->name : productText("Contact #", "جهة اتصال #") + contactId;
    const QColor primary = AppTheme::current().scheme.primary;
    auto* chip = new QFrame(chips_);
    chip->setObjectName(QStringLiteral("vendor_chip"));
    chip->setProperty("contactId", contactId);
    // The rule names the chip by its object name because QLabel is itself a QFrame: a plain QFrame
    // rule would also draw borders round the avatar and the name. Alpha 90 is written in front as
    // hex, so #1976d2 becomes #5a1976d2.
    chip->setStyleSheet(QStringLiteral("QFrame#vendor_chip { border: 1px solid %1; border-radius: 16px; }")
                            .arg(QColor(primary.red(), primary.green(), primary.blue(), 90).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(chip);
    // Close round the avatar, wider after the name or the cross: margins are
    // not mirrored with the layout, so the reading side is chosen here.
    if (chips_->layoutDirection() == Qt::RightToLeft) row->setContentsMargins(8, 3, 3, 3);
    else row->setContentsMargins(3, 3, 8, 3);
    row->setSpacing(6);
    auto* avatar = new QLabel(chip);
    avatar->setObjectName(QStringLiteral("vendor_chip_avatar"));
    avatar->setFixedSize(28, 28);
    avatar->setAlignment(Qt::AlignCenter);
    QPixmap picture;
    // Missing, empty or undecodable image data leaves the pixmap null, and the avatar falls back
    // to a letter.
    if (contact && contact->image && !contact->image->isEmpty()) picture.loadFromData(*contact->image);
    if (!picture.isNull()) {
        // Cropped to fill the circle.
        const QPixmap filled = picture.scaled(28, 28, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPixmap round(28, 28);
        round.fill(Qt::transparent);
        QPainter painter(&round);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(0, 0, 28, 28);
        painter.setClipPath(circle);
        // Centres the scaled picture under the circular clip. A 100x50 picture is scaled to 56x28
        // and drawn at x = (28 - 56) / 2 = -14, so 14 pixels are cut from each side.
        painter.drawPixmap((28 - filled.width()) / 2, (28 - filled.height()) / 2, filled);
        // Painting has to be finished before the pixmap is handed to the label.
        painter.end();
        avatar->setPixmap(round);
    } else {
        // The first letter in upper case, "nile" giving "N"; an empty name gives a question mark.
        avatar->setText(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
        avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 14px; font-weight: 600; }")
                                  .arg(primary.name(), AppTheme::current().scheme.onPrimary.name()));
    }
    row->addWidget(avatar);
    auto* label = new QLabel(name, chip);
    label->setObjectName(QStringLiteral("vendor_chip_name"));
    row->addWidget(label);
    if (editing) {
        auto* remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("vendor_chip_remove"));
        remove->setIcon(MaterialIcons::icon(kCloseIcon, palette().color(QPalette::WindowText), 14));
        remove->setAutoRaise(true);
        remove->setIconSize(QSize(14, 14));
        remove->setFixedSize(22, 22);
        remove->setStyleSheet(QStringLiteral("QToolButton { padding: 0; border: none; border-radius: 11px; }"
                                             "QToolButton:hover { background: %1; }")
                                  .arg(palette().color(QPalette::Midlight).name()));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setToolTip(productText("Remove", "إزالة"));
        connect(remove, &QToolButton::clicked, this, [this, contactId] {
            ProductDetailsState& st = page_.state();
            // Looked up at the time of the click, as earlier removals may have shifted the
            // positions.
            const qsizetype at = st.vendorIds_.indexOf(contactId);
            if (at < 0) return;
            st.vendorIds_.removeAt(at);
            // vendorIds_ and vendorIdTypes_ run in parallel, so the same position leaves both:
            // removing "b" from a, b, c drops entry 1 of each. The size test covers a type list
            // shorter than the id list.
            if (at < st.vendorIdTypes_.size()) st.vendorIdTypes_.removeAt(at);
            // The chip goes with the redraw; not from inside its own click.
            QTimer::singleShot(0, this, [this] { refreshVendors(); });
        });
        row->addWidget(remove);
    }
    return chip;
}

// Redraws the vendor part from the state, rebuilding the chips from scratch. Loading takes
// precedence over unread, and unread over the list, so chips appear only when the vendors are
// really known.
void ProductOrganisationTab::refreshVendors()
{
    const ProductDetailsState& s = page_.state();
    QLayout* chipLayout = chips_->layout();
    // takeAt() hands over the layout item but leaves its widget alive, so both are deleted. The
    // chips die immediately, which is why a chip's own click handler must postpone this call.
    while (QLayoutItem* item = chipLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    vendorCount_->setText(QString::number(s.vendorIds_.size()));
    vendorCount_->setVisible(!s.vendorIds_.isEmpty());
    const QColor primary = AppTheme::current().scheme.primary;
    vendorBox_->setStyleSheet(
        QStringLiteral("QFrame#product_vendor_box { border: 1px solid %1; border-radius: 8px; }")
            .arg(s.isEditing_ ? primary.name() : palette().color(QPalette::Mid).name()));
    vendorsLoading_->setVisible(s.isLoadingVendors_);
    vendorState_->setStyleSheet(s.vendorsUnread_ ? unreadStyle() : QString());
    if (s.isLoadingVendors_) {
        vendorState_->clear();
    } else if (s.vendorsUnread_) {
        // Not "none assigned": the stored vendors are unknown here.
        vendorState_->setText(unreadText());
    } else {
        // The "none" text is left out while editing, when the search field below already invites a
        // choice.
        vendorState_->setText(s.vendorIds_.isEmpty() && !s.isEditing_ ? productText("No vendors assigned",
                                                                                    "لا يوجد موردون معينون")
                                                                       : QString());
        for (const QString& id : s.vendorIds_) chipLayout->addWidget(buildVendorChip(id, s.isEditing_));
    }
    // Empty parts are hidden, so they take no room in the box.
    chips_->setVisible(chipLayout->count() > 0);
    vendorState_->setVisible(!vendorState_->text().isEmpty());
    search_->setVisible(s.isEditing_);
    // Last, because the suggestions depend on the assigned ids and on the editing and loading
    // flags that have just been applied.
    refreshSuggestions();
}

// Lists the contacts that can still be assigned and whose name contains the trimmed query,
// ignoring case; an empty query lists them all. With a contact "Nile Foods", typing "nile" shows
// it plus a "Create" row, while "nile foods" shows it highlighted and without that row.
void ProductOrganisationTab::refreshSuggestions()
{
    suggestions_->clear();
    const ProductDetailsState& s = page_.state();
    const QString query = search_->text().trimmed().toLower();
    // Points into the page's contact list, which must not change before the rows are built below.
    std::vector<const Contact*> candidates;
    bool exact = false;
    for (const Contact& c : page_.contacts()) {
        // Tested before the filters, so a contact that is already assigned still counts as a match
        // and its name is not offered for creation again.
        if (!query.isEmpty() && c.name.toLower() == query) exact = true;
        // A contact without an id cannot be stored as a vendor, and the row built below reads the
        // id without a further check.
        if (!c.id || s.vendorIds_.contains(*c.id)) continue;
        if (!query.isEmpty() && !c.name.toLower().contains(query)) continue;
        candidates.push_back(&c);
    }
    // Sorted ignoring case; the stable sort keeps the page's order among contacts whose names
    // differ only in case.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Contact* a, const Contact* b) { return a->name.toLower() < b->name.toLower(); });
    const QColor primary = AppTheme::current().scheme.primary;
    const QIcon store = MaterialIcons::icon(kStoreIcon, palette().color(QPalette::WindowText), 18);
    for (const Contact* c : candidates) {
        auto* item = new QListWidgetItem(store, c->name, suggestions_);
        item->setData(kVendorContactRole, *c->id);
        if (!query.isEmpty() && c->name.toLower() == query) {
            item->setForeground(primary);
            QFont f = item->font();
            f.setWeight(QFont::DemiBold);
            item->setFont(f);
        }
    }
    if (!query.isEmpty() && !exact) {
        // The Arabic text puts the typed name between the Unicode isolates U+2068 and U+2069, so a
        // left-to-right name does not disturb the order of the words and quotes around it.
        auto* create = new QListWidgetItem(
            MaterialIcons::icon(kAddIcon, primary, 18),
            productText("Create: \"%1\"", "إنشاء: \"\u2068%1\u2069\"").arg(search_->text()), suggestions_);
        create->setData(kVendorContactRole, QString());
    }
    // As tall as its rows, up to 200; it scrolls beyond.
    int rowsHeight = 2 * suggestions_->frameWidth();
    for (int i = 0; i < suggestions_->count(); ++i) rowsHeight += suggestions_->sizeHintForRow(i);
    // With a frame of 1, three rows of 20 give 62; twelve give 242 and are cut to 200; an empty
    // list gives 2 and is raised to 24.
    suggestions_->setFixedHeight(std::min(200, std::max(rowsHeight, 24)));
    // Any one of the three keeps the list open, so it does not vanish when the user moves from the
    // field to a row.
    const bool wanted = search_->hasFocus() || suggestions_->hasFocus() || hoveringSuggestions_;
    suggestions_->setVisible(s.isEditing_ && !s.isLoadingVendors_ && wanted && suggestions_->count() > 0);
}

// Enter uses the same trimmed, case-blind comparison as refreshSuggestions(), so it opens the
// add-contact prompt only for names that would get a "Create" row. Among contacts with equal names
// the first one wins.
void ProductOrganisationTab::submitVendorSearch()
{
    const QString text = search_->text().trimmed();
    if (text.isEmpty()) return;
    for (const Contact& c : page_.contacts()) {
        if (c.name.toLower() != text.toLower()) continue;
        // A vendor that is already assigned is not added twice; Enter then just empties the field.
        if (!(c.id && page_.state().vendorIds_.contains(*c.id))) addVendor(c);
        search_->clear();
        return;
    }
    showAddContact(text);
}

// Does not look for duplicates. The callers see to that: the list leaves assigned contacts out,
// submitVendorSearch() checks first, and a newly created contact brings a new id.
void ProductOrganisationTab::addVendor(const Contact& contact)
{
    if (!contact.id) return;
    ProductDetailsState& s = page_.state();
    // The id and its type are appended together to keep the two lists in step. This comes before
    // search_->clear(), whose textChanged signal rebuilds the suggestions and must already find
    // the contact assigned.
    s.vendorIds_ << *contact.id;
    s.vendorIdTypes_ << ProductDetailsState::vendorIdType(contact.remoteId);
    search_->clear();
    refreshVendors();
    // Back to the field, so that the next vendor can be typed straight away.
    search_->setFocus();
}

// Opens the page's prompt with the typed name filled in. The callback answers false for a blank
// name or a failed write, and true once the contact is saved and assigned, or when the tab no
// longer exists.
void ProductOrganisationTab::showAddContact(const QString& name)
{
    if (name.isEmpty()) return;
    // The form may be answered after the tab is gone; the guarded pointer then turns null and the
    // callback does nothing.
    const QPointer<ProductOrganisationTab> self(this);
    page_.prompts().addContact(&page_, name, [self](const NewContactForm& form) {
        if (!self) return true;
        const QString trimmed = form.name.trimmed();
        if (trimmed.isEmpty()) return false;
        auto optional = [](const QString& t) {
            // Blank entries are stored as no value and others trimmed: "  " becomes nullopt, " 12
            // " becomes "12".
            return t.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(t.trimmed());
        };
        Contact c;
        c.name = trimmed;
        c.position = optional(form.position);
        c.phoneNumber = optional(form.phone);
        c.address = optional(form.address);
        c.type = QStringLiteral("individual");
        // Created as a vendor of this product: it is one.
        c.isVendor = true;
        try {
            // The stored contact's id is needed at once, since addVendor() ignores a contact
            // without one.
            c.id = DataService(self->page_.database()).contacts().addContact(c);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error adding contact"), error);
            EnhancedSnackBar::showError(&self->page_, QString::fromUtf8(error.what()));
            // Nothing has been added to the page or the product at this point, so a failed write
            // leaves both as they were.
            return false;
        }
        // The page learns of the contact before it is assigned, because the chip looks its name up
        // in page_.contacts() and would otherwise read "Contact #" and the id.
        self->page_.addContact(c);
        self->addVendor(c);
        return true;
    });
}

// Shows the running bar, or the manager with the unread note above it when reading failed. The
// manager's list is compared with the state before it is replaced, so a refresh that follows its
// own edit does not reset it.
void ProductOrganisationTab::refreshCustomFields()
{
    const ProductDetailsState& s = page_.state();
    fieldsLoading_->setVisible(s.isLoadingCustomFields_);
    fields_->setVisible(!s.isLoadingCustomFields_);
    fieldsUnread_->setVisible(!s.isLoadingCustomFields_ && s.customFieldsUnread_);
    fieldsUnread_->setStyleSheet(unreadStyle());
    // The state's list is not passed on during a load; the manager, hidden meanwhile, keeps what
    // it had.
    if (s.isLoadingCustomFields_) return;
    // The manager's own edits come back equal; anything else is another
    // product's or a reloaded list, which replaces what the manager holds.
    if (fields_->customFields() != s.customFields_) fields_->setCustomFields(s.customFields_);
    // Applied on every refresh after a load, as editing can be switched while the fields stay the
    // same.
    fields_->setEditing(s.isEditing_);
}

}  // namespace orvo

#include "moc_product_organisation_tab.cpp"
