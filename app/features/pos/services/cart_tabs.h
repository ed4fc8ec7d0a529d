// The till's open orders: the cart tabs, the active one, the labels
// "Order <n>" and the drafts that let the tabs survive a restart.
//
// A change to a tab schedules one save of all tabs 500 ms after the last
// change (scheduleSave). Until the stored drafts were restored nothing is
// saved or deleted: a save asked for earlier waits for the restore, so a tab
// opened at start-up can never overwrite or delete a stored tab. A restored
// tab whose label is already open is kept under a new label instead of being
// dropped. UI thread; owned by the till (its DraftCartService must outlive it).
#pragma once

#include "app/features/pos/models/cart_session.h"
#include "app/features/pos/services/debounce_timer.h"
#include "app/features/pos/services/draft_cart_service.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvo {

using CartTab = std::shared_ptr<CartSession>;

class CartTabs : public QObject {
    Q_OBJECT
public:
    static constexpr int kSaveDelayMs = 500;

    struct RestoreResult {
        int read = 0;           // drafts read back
        int kept = 0;           // tabs added
        QStringList tableIds;   // tables of the kept tabs, to mark occupied
        QStringList relabelled; // labels of kept tabs that took a new label
    };

    // `timer` drives the debounce; nullptr uses a QTimer.
    explicit CartTabs(DraftCartService& drafts, std::unique_ptr<DebounceTimer> timer = nullptr,
                      QObject* parent = nullptr);
    ~CartTabs() override;

    [[nodiscard]] const std::vector<CartTab>& sessions() const { return sessions_; }
    [[nodiscard]] int activeIndex() const { return activeIndex_; }
    void setActiveIndex(int index);
    // nullptr while no tab is open.
    [[nodiscard]] CartTab active() const;
    // The active tab's lines; without a tab, a scratch list that belongs to
    // no tab (changes to it go nowhere).
    [[nodiscard]] CartLines& activeCart();
    [[nodiscard]] int nextOrderNumber() const { return nextOrderNumber_; }

    // A new empty tab "Order <n>", made active. Nothing is saved for it.
    CartTab createNewSession();
    // Changes the active tab and schedules the draft save; tabsChanged when
    // the change shows on its chip (an edit begun, a table, the order type).
    // Nothing without a tab.
    void editActive(const std::function<void(CartSession&)>& change);
    // Whether closing the tab at `index` must ask first (it has lines).
    [[nodiscard]] bool needsConfirmation(int index) const;
    // Closes the tab at `index` (the caller asked already), removes its draft
    // and opens a fresh tab when it was the last.
    void closeSession(int index);
    // The order of `tab` was stored: the tab goes (a fresh one takes its place
    // when it was the last) and its draft is removed. The removal runs after
    // a save already writing and drops older saves still waiting, so the tab
    // never comes back; the future finishes once the removal is committed.
    QFuture<void> completeSession(const CartTab& tab);

    // (Re)arms the 500 ms save.
    void scheduleSave();
    // Saves now (the till closing); before the restore it only marks a save due.
    void saveNow();
    // Reads the drafts back once, rebuilt against the current catalogue and
    // contacts; a second call answers an empty result.
    QFuture<RestoreResult> restoreDrafts(const std::vector<Product>& products, const std::vector<Contact>& contacts);
    [[nodiscard]] bool isRestored() const { return restoreDone_; }

    // "Previous session restored" or "<n> previous sessions restored".
    [[nodiscard]] static QString restoredNotice(int count);
    // The number in "Order <n>" anywhere in a label, 0 without one.
    [[nodiscard]] static int orderNumberOf(const QString& label);

signals:
    // Tabs added, removed or switched, or what a chip shows of one changed: the tab bar redraws.
    void tabsChanged();
    // A tab left the till (closed or completed); the table it held is free.
    void sessionClosed(const QString& id, const std::optional<QString>& tableId,
                       const std::optional<qint64>& editingInvoiceId);
    // A save of `tabCount` tabs was handed to the draft service.
    void saveStarted(int tabCount);

private:
    void removeAt(int index);
    void adoptRestored(std::vector<CartSession>& restored, RestoreResult& result);

    DraftCartService& drafts_;
    std::unique_ptr<DebounceTimer> timer_;
    std::vector<CartTab> sessions_;
    int activeIndex_ = 0;
    int nextOrderNumber_ = 1;
    CartLines scratch_;
    bool restoreStarted_ = false;
    bool restoreDone_ = false;
    bool saveDueAfterRestore_ = false;
    // False when the stored drafts could not be read: saves then never
    // delete rows they did not write.
    bool storeFullyKnown_ = true;
};

}  // namespace orvo
