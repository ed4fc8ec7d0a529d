// The product page's organisation tab: the product's vendors (chips, a search
// over the contacts with a create row, and the add-contact question) and its
// custom fields (the custom fields manager). Edits stay in the page until it saves,
// except a contact created here, which is stored at once. UI thread; owned by
// the page's tab view.
#pragma once

#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace orvo {

class CustomFieldsManager;
class ProductDetailsPage;
struct Contact;

class ProductOrganisationTab : public QWidget {
    Q_OBJECT
public:
    explicit ProductOrganisationTab(ProductDetailsPage& page);

    void refresh();
    [[nodiscard]] QLineEdit* vendorSearch() const { return search_; }
    [[nodiscard]] QListWidget* suggestions() const { return suggestions_; }
    // Enter in the search field: an existing contact by name, else a new one.
    void submitVendorSearch();
    void addVendor(const Contact& contact);

private:
    QWidget* buildVendors();
    QWidget* buildCustomFields();
    // Said in place of a list whose read failed.
    static QString unreadText();
    static QString unreadStyle();
    void refreshVendors();
    void refreshSuggestions();
    void refreshCustomFields();
    void showAddContact(const QString& name);
    // A tap on the vendor box: edit mode, then the search field's focus.
    void startEditingVendors();
    QWidget* buildVendorChip(const QString& contactId, bool editing);
    bool eventFilter(QObject* watched, QEvent* event) override;

    ProductDetailsPage& page_;
    QLabel* vendorCount_ = nullptr;
    QFrame* vendorBox_ = nullptr;
    QWidget* chips_ = nullptr;
    QAction* dropDown_ = nullptr;
    // The pointer is over the suggestions: they stay up while the field
    // loses its focus to the click on a row.
    bool hoveringSuggestions_ = false;
    QLabel* vendorState_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* suggestions_ = nullptr;
    CustomFieldsManager* fields_ = nullptr;
    QProgressBar* vendorsLoading_ = nullptr;
    QProgressBar* fieldsLoading_ = nullptr;
    QLabel* fieldsUnread_ = nullptr;  // the custom fields' read failed
};

}  // namespace orvo
