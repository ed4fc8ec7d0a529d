/*
 * Keeps the open order tabs in one list with an active index, and mirrors them into stored drafts.
 * Edits, closings and completions pass through scheduleSave, whose timer ends in saveNow, which
 * hands the tabs that hold something to the draft service as JSON. restoreDrafts feeds the same
 * list from the other side: it rebuilds stored tabs, and adoptRestored appends them with labels
 * that do not clash. The restoreDone_ flag joins the two paths, because saves and draft removals
 * are held back until it is set. Tabs are shared pointers, so a caller's handle stays valid after
 * its tab has left the list.
 */
#include "app/features/pos/services/cart_tabs.h"

#include "app/core/app_logger.h"
#include "app/features/pos/models/json_fields.h"
#include "app/utils/while_alive.h"

#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <tuple>

namespace orvo {

namespace {

// The timer used when the constructor is given none. It holds one callback at a time, and a new
// start replaces both the callback and the remaining wait.
class QtDebounceTimer final : public DebounceTimer {
public:
    QtDebounceTimer()
    {
        // Without single shot the timer would repeat, and one edit would save again every
        // interval.
        timer_.setSingleShot(true);
        // The timer is this object's own: the connection goes with it.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (onTimeout_) onTimeout_();
        });
    }
    void start(int ms, std::function<void()> onTimeout) override
    {
        // Stored before the timer starts, so a timeout can only run the callback of the latest
        // start.
        onTimeout_ = std::move(onTimeout);
        // Starting a running QTimer restarts it: with 500 ms, edits at 0 and 300 ms give one
        // timeout at about 800 ms.
        timer_.start(ms);
    }
    void stop() override { timer_.stop(); }
    [[nodiscard]] bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> onTimeout_;
};

QString labelFor(int number) { return QStringLiteral("Order %1").arg(number); }

}  // namespace

// No tab is opened here, so active() answers nullptr until createNewSession or a restore adds one.
CartTabs::CartTabs(DraftCartService& drafts, std::unique_ptr<DebounceTimer> timer, QObject* parent)
    : QObject(parent), drafts_(drafts), timer_(timer ? std::move(timer) : std::make_unique<QtDebounceTimer>())
{
}

CartTabs::~CartTabs() = default;

void CartTabs::setActiveIndex(int index)
{
    // An index out of range is ignored, and choosing the tab already active emits nothing, which
    // spares a redraw.
    if (index < 0 || index >= int(sessions_.size()) || index == activeIndex_) return;
    activeIndex_ = index;
    emit tabsChanged();
}

CartTab CartTabs::active() const
{
    if (activeIndex_ < 0 || activeIndex_ >= int(sessions_.size())) return nullptr;
    return sessions_[activeIndex_];
}

CartLines& CartTabs::activeCart()
{
    if (const CartTab tab = active()) return tab->cart;
    // Cleared on each call, so lines written to the scratch list earlier do not show up as a cart
    // later.
    scratch_.clear();
    return scratch_;
}

CartTab CartTabs::createNewSession()
{
    // The number is taken and advanced in one step: the first tab is "Order 1" and the counter
    // then stands at 2. Closing a tab does not give its number back here.
    auto tab = std::make_shared<CartSession>(labelFor(nextOrderNumber_++));
    sessions_.push_back(tab);
    activeIndex_ = int(sessions_.size()) - 1;
    emit tabsChanged();
    return tab;
}

void CartTabs::editActive(const std::function<void(CartSession&)>& change)
{
    // This copy of the pointer keeps the session alive through the change and the comparison after
    // it, even if the change closes the tab.
    const CartTab tab = active();
    if (!tab) return;
    // What the tab bar shows of the tab: an edit's number and close mark, its table.
    const auto shown = [&] { return std::make_tuple(tab->editingInvoiceId, tab->selectedTableId, tab->orderType); };
    // Taken before the change runs. Adding a cart line leaves these three values equal, so only a
    // save is scheduled; picking a table makes them differ, and the tab bar is told as well.
    const auto before = shown();
    change(*tab);
    scheduleSave();
    if (shown() != before) emit tabsChanged();
}

bool CartTabs::needsConfirmation(int index) const
{
    return index >= 0 && index < int(sessions_.size()) && !sessions_[index]->cart.empty();
}

void CartTabs::closeSession(int index)
{
    if (index < 0 || index >= int(sessions_.size())) return;
    // Holds the session past removeAt, since the signal below still reads its id, table and
    // invoice.
    const CartTab tab = sessions_[index];
    // Before the restore this tab was never stored; a stored row of the same
    // label belongs to a tab still to come back.
    if (restoreDone_) drafts_.removeSession(tab->id);
    // Removed before sessionClosed is emitted, so listeners already see the list without the tab,
    // or with the fresh tab that replaced the last one.
    removeAt(index);
    emit sessionClosed(tab->id, tab->selectedTableId, tab->editingInvoiceId);
    scheduleSave();
}

QFuture<void> CartTabs::completeSession(const CartTab& tab)
{
    // The tab is looked up by pointer, not by label. If it has already left the list, its draft is
    // still removed, but no signal is sent and no save is scheduled.
    const auto it = std::find(sessions_.begin(), sessions_.end(), tab);
    QFuture<void> removed = QtFuture::makeReadyFuture();
    if (restoreDone_ && tab) removed = drafts_.removeSession(tab->id);
    if (it != sessions_.end()) {
        removeAt(int(it - sessions_.begin()));
        emit sessionClosed(tab->id, tab->selectedTableId, tab->editingInvoiceId);
        scheduleSave();
    }
    return removed;
}

void CartTabs::removeAt(int index)
{
    sessions_.erase(sessions_.begin() + index);
    if (sessions_.empty()) {
        activeIndex_ = 0;
        createNewSession();  // emits tabsChanged
        // createNewSession has set the index and emitted the signal. Going on would only emit it a
        // second time.
        return;
    }
    // Keeps the index inside the shorter list: with three tabs and the last one active at 2,
    // removing it leaves two tabs and index 1.
    activeIndex_ = std::clamp(activeIndex_, 0, int(sessions_.size()) - 1);
    emit tabsChanged();
}

void CartTabs::scheduleSave()
{
    timer_->start(kSaveDelayMs, [this] { saveNow(); });
}

void CartTabs::saveNow()
{
    // A direct call takes the place of the pending one; otherwise the timer would save the same
    // tabs again shortly after.
    timer_->stop();
    if (!restoreDone_) {
        // Saving now would delete the stored tabs not yet read back.
        saveDueAfterRestore_ = true;
        return;
    }
    saveDueAfterRestore_ = false;
    QList<QJsonObject> documents;
    AppLogger::i(QStringLiteral("[DraftCart] Saving %1 tabs").arg(sessions_.size()));
    for (const CartTab& tab : sessions_) {
        AppLogger::i(QStringLiteral("[DraftCart]   Tab %1: %2 items").arg(tab->id).arg(tab->cart.size()));
        // Tabs that hold nothing are left out, so the count in saveStarted can be lower than the
        // number of open tabs.
        if (tab->holdsSomething()) documents << tab->toJson();
    }
    // Replacing everything is allowed only when the load was complete. After a partial read, rows
    // that were not seen must survive the save.
    drafts_.saveAllSessions(documents, storeFullyKnown_ ? DraftCartService::SaveScope::replaceAll
                                                        : DraftCartService::SaveScope::writeOnly);
    emit saveStarted(int(documents.size()));
}

QFuture<CartTabs::RestoreResult> CartTabs::restoreDrafts(const std::vector<Product>& products,
                                                         const std::vector<Contact>& contacts)
{
    if (restoreStarted_) return QtFuture::makeReadyFuture(RestoreResult{});
    // Set before the load begins, so a second call made while the first is still reading cannot
    // add the same tabs twice.
    restoreStarted_ = true;
    // Products and contacts are copied into the continuation because the caller's vectors may be
    // gone when the load finishes. whileAlive ties the continuation to this object.
    return whileAlive(this, drafts_.loadSessionsJson()).then([this, products, contacts](const DraftCartService::LoadResult& loaded) {
        RestoreResult result;
        result.read = int(loaded.sessions.size());
        storeFullyKnown_ = loaded.complete;
        const ProductLookup productLookup = [&products](const QString& id) -> std::optional<Product> {
            const auto it = std::find_if(products.begin(), products.end(), [&](const Product& p) { return p.id == id; });
            return it == products.end() ? std::nullopt : std::optional<Product>(*it);
        };
        const ContactLookup contactLookup = [&contacts](const QString& id) -> std::optional<Contact> {
            const auto it = std::find_if(contacts.begin(), contacts.end(), [&](const Contact& c) { return c.id == id; });
            return it == contacts.end() ? std::nullopt : std::optional<Contact>(*it);
        };
        std::vector<CartSession> restored;
        for (qsizetype i = 0; i < loaded.sessions.size(); ++i) {
            // value() gives an empty id instead of failing when there are fewer row ids than
            // sessions.
            const QString rowId = loaded.rowIds.value(i);
            std::optional<CartSession> tab;
            try {
                tab = CartSession::fromJson(loaded.sessions[i], contactLookup, productLookup);
            } catch (const JsonTypeError& error) {
                AppLogger::w(QStringLiteral("Failed to parse cart session from JSON: ") + QString::fromUtf8(error.what()));
                // Kept aside rather than lost at the next save.
                drafts_.setAside(rowId, QString::fromUtf8(error.what()));
                // One unreadable row does not stop the rest. It still counts in read but not in
                // kept.
                continue;
            }
            if (tab && tab->holdsSomething()) {
                AppLogger::i(QStringLiteral("[DraftCart]   Restored session %1: %2 items, table=%3")
                                 .arg(tab->id).arg(tab->cart.size()).arg(tab->selectedTableId.value_or(QString())));
                restored.push_back(std::move(*tab));
            } else {
                AppLogger::w(QStringLiteral("[DraftCart]   Failed to restore session %1: session=%2, cart=%3, table=%4")
                                 .arg(rowId, tab ? QStringLiteral("true") : QStringLiteral("false"))
                                 .arg(tab ? tab->cart.size() : 0)
                                 .arg(tab ? tab->selectedTableId.value_or(QString()) : QString()));
            }
        }
        AppLogger::i(QStringLiteral("[DraftCart] Successfully restored %1/%2 sessions").arg(restored.size()).arg(result.read));
        adoptRestored(restored, result);
        restoreDone_ = true;
        // Runs a save that came due during the load, and also stores labels changed by
        // adoptRestored, which so far exist only in memory.
        if (saveDueAfterRestore_ || !result.relabelled.isEmpty()) scheduleSave();
        if (result.kept > 0) AppLogger::i(QStringLiteral("Restored %1 draft cart sessions").arg(result.kept));
        return result;
    });
}

void CartTabs::adoptRestored(std::vector<CartSession>& restored, RestoreResult& result)
{
    if (restored.empty()) return;
    // Both lists are scanned before any label is given out, so a new label cannot match a stored
    // tab further down. With "Order 1" open and "Order 1" and "Order 3" stored, the highest is 3,
    // the clashing tab becomes "Order 4" and the next new tab is "Order 5".
    int highest = 0;
    for (const CartTab& tab : sessions_) highest = std::max(highest, orderNumberOf(tab->id));
    for (const CartSession& tab : restored) highest = std::max(highest, orderNumberOf(tab.id));
    for (CartSession& tab : restored) {
        // sessions_ grows inside this loop, so two stored tabs with the same label are told apart
        // too.
        const bool clash = std::any_of(sessions_.begin(), sessions_.end(), [&](const CartTab& open) { return open->id == tab.id; });
        if (clash) {
            // A tab opened before the restore took this label: the stored tab
            // comes back under a new one rather than being lost.
            result.relabelled << tab.id;
            tab.id = labelFor(++highest);
        }
        if (tab.selectedTableId) result.tableIds << *tab.selectedTableId;
        // Appended at the end, so the active index keeps pointing at the tab the cashier is using.
        sessions_.push_back(std::make_shared<CartSession>(std::move(tab)));
        ++result.kept;
    }
    nextOrderNumber_ = highest + 1;
    AppLogger::i(QStringLiteral("[DraftCart] Updated _nextOrderNumber to %1").arg(nextOrderNumber_));
    emit tabsChanged();
}

QString CartTabs::restoredNotice(int count)
{
    return count == 1 ? QStringLiteral("Previous session restored")
                      : QStringLiteral("%1 previous sessions restored").arg(count);
}

int CartTabs::orderNumberOf(const QString& label)
{
    static const QRegularExpression pattern(QStringLiteral("Order (\\d+)"));
    const auto match = pattern.match(label);
    if (!match.hasMatch()) return 0;
    bool ok = false;
    const int n = match.captured(1).toInt(&ok);
    // Digits too large for an int give 0, the same answer as a label without a number, so they do
    // not affect the numbering.
    return ok ? n : 0;
}

}  // namespace orvo

#include "moc_cart_tabs.cpp"
