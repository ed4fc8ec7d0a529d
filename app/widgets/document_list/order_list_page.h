// One list of business documents: the header with the selection chip,
// search, filter popup and card/table toggle, the tab row with the bulk
// buttons, cards or a table over a filtering proxy, a document's details
// over the list, multi-select, the questions asked before a write and the
// messages after it. What one list does differently from another is an
// OrderListKind and the few hooks a kind fills in (its tabs, its empty state,
// its offers and the actions on a document). UI thread; reads and writes the
// business file it is given.
#pragma once

#include "app/utils/required.h"
#include "app/widgets/document_list/document_details_options.h"
#include "app/widgets/document_list/order_list_filter.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QLabel;
class QStackedLayout;
class QStackedWidget;
class QToolButton;

namespace orvo {

class AppDatabase;
class OrderCardDelegate;
class OrdersFilterPopup;
class OrdersListModel;
class OrdersListView;
class OrdersProxyModel;
class OrdersTableView;
struct OrderCardState;
struct OrdersFilterCallbacks;
struct OrdersFilterChoices;
struct OrdersTableCallbacks;

// A question the page asks before a write.
struct OrderQuestion {
    QString title;
    QString message;
    QString yesText;
    QColor yesColor;
};

// A message at the foot of the screen.
struct OrderMessage {
    QString text;
    QColor color;
};

// A text in both languages; a list that speaks English only gives it twice.
struct OrderListText {
    const char* english;
    const char* arabic;
};

// What tells one document list from another, beside its hooks.
struct OrderListKind {
    OrderListText searchPlaceholder;
    OrderListText searchTip;
    OrderListText closeSearchTip;
    OrderListText selectAll;
    OrderListText deselectAll;
    bool selectAllShowsText = false;
    // In multi-select the search, filter and view toggle step aside.
    bool headerStepsAsideInSelection = false;
    // Cards offered at first and per step; 0 keeps the proxy's own paging.
    int firstCards = 0;
    int moreCards = 0;
    int loadMoreDelayMs = -1;  // -1: the list view's own
    QMargins cardMargins;
    int cardSpacing = -1;  // -1: the style's
    // The table keeps a proxy of its own that filters only while it is shown.
    bool tableHasOwnRows = false;
    // Opening or closing the search asks the list again (back to the first cards).
    bool searchToggleRequeries = false;
    // The view is drawn again after each guarded action.
    bool redrawAfterAction = false;
    bool purchaseFilter = false;
    int filterWidth = 0;
    // Space before each bulk button: 12 before the first, 8 between; 0: the layout's.
    bool spacedBulkButtons = false;
};

class OrderListPage : public QWidget {
    Q_OBJECT
public:
    using Confirmer = std::function<bool(const OrderQuestion&)>;

    ~OrderListPage() override;

    // The owner's rebuild.
    void setInvoices(std::vector<Invoice> invoices);

    // View state.
    void setSearchVisible(bool visible);
    void setSearchText(const QString& text);
    void setPaymentStatus(std::optional<PaymentStatus> status);
    void setSortBy(const QString& key);
    void setSortAscending(bool ascending);
    void setTableView(bool table);
    void showFilterPopup();
    void closeFilterPopup();

    // Selection.
    void enterMultiSelectMode(std::optional<qint64> id = std::nullopt);
    void exitMultiSelectMode();
    void toggleOrderSelection(qint64 id);
    void selectAllVisible();
    void deselectAll();
    [[nodiscard]] bool isMultiSelectMode() const { return multiSelect_; }
    [[nodiscard]] const QSet<qint64>& selectedIds() const { return selected_; }

    // Seam for tests: the questions the page asks.
    void setConfirmer(Confirmer confirmer) { confirmer_ = std::move(confirmer); }

    // What the page shows.
    [[nodiscard]] OrdersProxyModel* proxy() const { return proxy_; }
    [[nodiscard]] OrdersProxyModel* tableProxy() const { return tableRows_; }
    [[nodiscard]] OrdersListView* listView() const { return list_; }
    [[nodiscard]] OrdersTableView* tableView() const { return table_; }
    [[nodiscard]] OrderCardDelegate* cardDelegate() const { return delegate_; }
    [[nodiscard]] OrdersFilterPopup* filterPopup() const;
    [[nodiscard]] QToolButton* filterButton() const { return filterButton_; }
    [[nodiscard]] QWidget* detailsPage() const { return details_; }
    [[nodiscard]] QString selectionChipText() const;
    [[nodiscard]] QString selectAllText() const;
    [[nodiscard]] bool showsLoadMoreRow() const;
    [[nodiscard]] bool showsEmptyState() const;
    [[nodiscard]] QStringList bulkButtonNames() const;  // enabled ones end with "+"
    [[nodiscard]] const std::vector<OrderMessage>& messages() const { return messages_; }
    [[nodiscard]] bool isEnglish() const;
    [[nodiscard]] OrderCardState cardState(const Invoice& invoice) const;
    // Every document the filters keep, in display order.
    [[nodiscard]] std::vector<Invoice> filteredInvoices() const;

protected:
    // `makeDetails` makes a document's details page (the documents feature's).
    OrderListPage(AppDatabase& db, const OrderListKind& kind, OrderListQuery query, std::vector<Invoice> invoices,
                  std::function<void()> onRefresh, Required<MakeDocumentDetails> makeDetails, QWidget* parent);
    // Builds the page; the kind's constructor calls it once its own state is set.
    void build();

    // The kind's hooks.
    [[nodiscard]] virtual QString headerTitle() const = 0;
    // Widgets between the stretch and the search field.
    virtual void addHeaderExtras(QWidget* header, QHBoxLayout* row) = 0;
    virtual void rebuildHeaderExtras() {}
    virtual QWidget* buildTabRow() = 0;
    virtual void rebuildTabs() = 0;
    virtual QWidget* buildEmptyState(QWidget* parent) = 0;
    // Fills the empty state for the list as it is filtered now.
    virtual void showEmptyState() = 0;
    virtual QWidget* buildLoadMoreRow(QWidget* parent) = 0;
    virtual void connectCardsExtras() {}
    [[nodiscard]] virtual OrdersTableCallbacks tableOffers(const Invoice& invoice) const = 0;
    virtual void fillCardState(OrderCardState& state, const Invoice& invoice) const = 0;
    virtual void fillFilter(OrdersFilterChoices& choices, OrdersFilterCallbacks& callbacks) { (void)choices; (void)callbacks; }
    virtual void addBulkButtons() = 0;
    virtual void onCardButton(int row, int button) = 0;
    virtual void onTableEntry(int row, const QString& value) = 0;
    virtual void openDetails(const Invoice& invoice) = 0;
    virtual void closeDetails() = 0;
    virtual void invoicesChanged() {}
    virtual void viewChanged() {}

    // Shared steps for the kinds.
    void rebuildHeader();
    void rebuildBulkButtons();
    void applyQuery();
    void refreshView();
    // Shows the details over the list; answers the document's place in options.invoices (-1: not listed).
    int presentDetails(InvoiceDetailsOptions options);
    void dropDetails();
    void addBulkButton(const char* name, const QString& tip, const QColor& color, bool enabled, char16_t icon,
                       const std::function<void()>& run, bool held = false);
    [[nodiscard]] bool ask(const OrderQuestion& question);
    void message(const QString& text, const QColor& color,
                 std::chrono::milliseconds shownFor = std::chrono::milliseconds(3000));
    void refresh();
    [[nodiscard]] QString t(const char* english, const char* arabic) const;
    [[nodiscard]] QString t(const OrderListText& text) const { return t(text.english, text.arabic); }
    // Runs `action` unless an action already runs on one of the documents.
    bool guarded(const QList<qint64>& ids, const std::function<void()>& action);
    static QToolButton* headerButton(QWidget* parent, char16_t icon, const QString& tip);

    AppDatabase& db_;
    const OrderListKind& kind_;
    std::function<void()> onRefresh_;
    Required<MakeDocumentDetails> makeDetails_;
    OrderListQuery query_;
    bool searchVisible_ = false;
    bool tableView_ = false;
    bool tableStale_ = true;
    bool multiSelect_ = false;
    QSet<qint64> selected_;
    QSet<qint64> busy_;
    std::vector<OrderMessage> messages_;
    Confirmer confirmer_;

    OrdersListModel* model_ = nullptr;
    OrdersProxyModel* proxy_ = nullptr;
    OrdersProxyModel* tableRows_ = nullptr;
    OrderCardDelegate* delegate_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* main_ = nullptr;
    QPointer<QWidget> details_;
    QLabel* title_ = nullptr;
    QToolButton* selectionChip_ = nullptr;
    QToolButton* selectAll_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* searchToggle_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QToolButton* cardToggle_ = nullptr;
    QToolButton* tableToggle_ = nullptr;
    QWidget* tabRow_ = nullptr;
    QHBoxLayout* tabs_ = nullptr;
    QHBoxLayout* bulk_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* cardsPane_ = nullptr;
    OrdersListView* list_ = nullptr;
    QWidget* loadMore_ = nullptr;
    OrdersTableView* table_ = nullptr;
    QPointer<QWidget> popup_;

private:
    QWidget* buildHeader();
    QWidget* buildBody();
    void connectCards();
};

}  // namespace orvo
