/*
 * Turns the source's document list into the rows a view sees, through two derived vectors.
 * filtered() fills matches_ with source positions in display order; layoutGroups() then builds
 * groups_ and layout_ from matches_, so it has to run second. A flat list reads rows straight from
 * matches_, cut off by paging_, while a grouped one reads layout_. Row lookups meet in
 * sourceRowAt(), which picks between the two. Except for a fetch of more rows, changes are
 * announced as full model resets, so views drop their indexes.
 */
#include "app/widgets/document_list/orders_proxy_model.h"

#include "app/l10n/program_language.h"
#include "app/widgets/document_list/orders_list_model.h"
#include "app/widgets/document_list/order_card_rules.h"
#include "app/widgets/document_list/orders_table_rules.h"

namespace orvo {

namespace {
// Gives invoices() something to return by reference while no source is set.
const std::vector<Invoice> kNoInvoices;
}

OrdersProxyModel::OrdersProxyModel(QObject* parent) : QAbstractProxyModel(parent) {}

void OrdersProxyModel::setOrdersModel(OrdersListModel* source)
{
    beginResetModel();
    if (source_) source_->disconnect(this);
    source_ = source;
    QAbstractProxyModel::setSourceModel(source);
    if (source_) {
        // Of the source's change signals only the reset is connected here, so new content has to
        // arrive as a reset to be filtered again.
        connect(source_, &QAbstractItemModel::modelReset, this, &OrdersProxyModel::onSourceReset);
        lastSourceSize_ = int(source_->invoices().size());
    }
    paging_.reset();
    customerRanks_.clear();
    matches_ = filtered();
    layoutGroups();
    endResetModel();
}

const std::vector<Invoice>& OrdersProxyModel::invoices() const
{
    return source_ ? source_->invoices() : kNoInvoices;
}

void OrdersProxyModel::setQuery(const OrderListQuery& query)
{
    query_ = query;
    refilter(true);
}

// The matches stay as they are; only how many of them show changes, and that alters the row count
// of a flat list, hence the reset.
void OrdersProxyModel::setPaging(int firstPage, int step)
{
    beginResetModel();
    paging_ = OrderPaging(firstPage, step);
    endResetModel();
}

void OrdersProxyModel::setGrouping(OrderGrouping grouping)
{
    beginResetModel();
    grouping_ = grouping;
    collapsed_.clear();
    // Grouped rows ignore paging, but a later return to the flat list then starts at its first
    // page.
    paging_.reset();
    layoutGroups();
    endResetModel();
}

void OrdersProxyModel::toggleGroup(const QString& key)
{
    beginResetModel();
    // remove() tells whether the key was there: a folded group opens by it, an open one is
    // inserted and folds.
    if (!collapsed_.remove(key)) collapsed_.insert(key);
    layoutGroups();
    endResetModel();
}

void OrdersProxyModel::clearCollapsed()
{
    beginResetModel();
    collapsed_.clear();
    layoutGroups();
    endResetModel();
}

void OrdersProxyModel::onSourceReset()
{
    // A refill of the same length (a write reloaded) keeps what was shown.
    const int size = int(invoices().size());
    // With 150 of 400 rows shown, a reload of 400 still shows 150, while one of 401 goes back to
    // the first page.
    const bool lengthChanged = size != lastSourceSize_;
    lastSourceSize_ = size;
    // Must be emptied by hand: filtered() compares sizes only and would keep old ranks after a
    // refill of the same length.
    customerRanks_.clear();
    refilter(lengthChanged);
}

void OrdersProxyModel::refilter(bool resetPaging)
{
    beginResetModel();
    if (resetPaging) paging_.reset();
    matches_ = filtered();
    layoutGroups();
    endResetModel();
}

std::vector<int> OrdersProxyModel::filtered()
{
    if (!source_) return {};
    // Ranks are made only when the customer sort asks for them. An emptied vector differs in size
    // from any non-empty source, which is what triggers the rebuild.
    if (query_.sortBy == QLatin1String("customer") && customerRanks_.size() != invoices().size()) {
        customerRanks_ = OrderListFilter::customerRanks(invoices());
    }
    return OrderListFilter::apply(invoices(), query_, customerRanks_);
}

// Flattens the groups into one entry per visible row. With groups of source rows {4, 7} and {2},
// the first one folded, layout_ becomes {0,-1}, {1,-1}, {1,2}. A flat list leaves both vectors
// empty.
void OrdersProxyModel::layoutGroups()
{
    groups_.clear();
    layout_.clear();
    if (grouping_ == OrderGrouping::none) return;
    groups_ = grouping_ == OrderGrouping::customer ? OrderListFilter::customerGroups(invoices(), matches_)
                                                   : OrderListFilter::sessionGroups(invoices(), matches_);
    for (int g = 0; g < int(groups_.size()); ++g) {
        layout_.push_back({g, -1});
        // The header is already in, so a folded group keeps one row that can be tapped open.
        if (collapsed_.contains(groups_[std::size_t(g)].key)) continue;
        for (int row : groups_[std::size_t(g)].rows) layout_.push_back({g, row});
    }
}

// Copies from matches_, not layout_: under a grouping the result still follows paging and takes no
// notice of folded groups.
std::vector<Invoice> OrdersProxyModel::shownInvoices() const
{
    std::vector<Invoice> shown;
    const int n = shownCount();
    shown.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) shown.push_back(invoices()[std::size_t(matches_[std::size_t(i)])]);
    return shown;
}

// Gives -1 for a header as well as for a row out of range, so callers such as invoiceAt() need a
// single test.
int OrdersProxyModel::sourceRowAt(int row) const
{
    if (row < 0) return -1;
    if (grouping_ != OrderGrouping::none) return row < int(layout_.size()) ? layout_[std::size_t(row)].sourceRow : -1;
    return row < shownCount() ? matches_[std::size_t(row)] : -1;
}

const Invoice* OrdersProxyModel::invoiceAt(int row) const
{
    const int source = sourceRowAt(row);
    // Points into the source's own vector; do not hold it across a source reset.
    return source < 0 ? nullptr : &invoices()[std::size_t(source)];
}

const OrderGroup* OrdersProxyModel::groupAt(int row) const
{
    if (grouping_ == OrderGrouping::none || row < 0 || row >= int(layout_.size())) return nullptr;
    return &groups_[std::size_t(layout_[std::size_t(row)].group)];
}

// Walks up until an entry without a source row. layoutGroups() puts a header before the rows of
// each group, so entry 0 is one and the walk ends there at the latest.
int OrdersProxyModel::headerRowOf(int row) const
{
    if (grouping_ == OrderGrouping::none || row < 0 || row >= int(layout_.size())) return -1;
    while (row > 0 && layout_[std::size_t(row)].sourceRow >= 0) --row;
    return row;
}

QModelIndex OrdersProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount) return {};
    return createIndex(row, column);
}

QModelIndex OrdersProxyModel::parent(const QModelIndex&) const
{
    return {};
}

int OrdersProxyModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return grouping_ == OrderGrouping::none ? shownCount() : int(layout_.size());
}

int OrdersProxyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QModelIndex OrdersProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!source_ || !proxyIndex.isValid()) return {};
    const int row = sourceRowAt(proxyIndex.row());
    // The proxy's column is dropped, since the columns here are made by data() and have no
    // counterpart asked of the source.
    return row < 0 ? QModelIndex() : source_->index(row, 0);
}

QModelIndex OrdersProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid()) return {};
    // A linear search over the visible rows. A document that is filtered out, not yet paged in or
    // inside a folded group gives an invalid index.
    for (int row = 0; row < rowCount(); ++row) {
        if (sourceRowAt(row) == sourceIndex.row()) return index(row, 0);
    }
    return {};
}

QVariant OrdersProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    // The three roles come before the document test below, because they must answer for header
    // rows too.
    if (role == IsHeaderRole) return invoiceAt(index.row()) == nullptr;
    if (role == SourceRowRole) return sourceRowAt(index.row());
    if (role == GroupKeyRole) {
        const OrderGroup* group = groupAt(index.row());
        return group ? QVariant(group->key) : QVariant();
    }
    const Invoice* invoice = invoiceAt(index.row());
    // Assistive tools read the order by its number, not the shown "order/" path.
    if (invoice && role == Qt::AccessibleTextRole && index.column() == RefColumn)
        return inProgramLanguage("Order %1", "الطلب %1").arg(invoice->number());
    if (!invoice || role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case RefColumn: return QStringLiteral("order/") + invoice->number();  // the number the card and prints show
    case TypeColumn: return OrdersTableRules::typeLabel(invoice->orderType);
    case DateColumn: return OrdersTableRules::dateText(*invoice);
    case CustomerColumn: return OrdersTableRules::customerText(*invoice);
    case ItemsColumn: return QString::number(invoice->lines.size());
    case TotalColumn: return OrderCardRules::amountText(*invoice);
    case StatusColumn: return OrdersTableRules::statusBadge(*invoice).text;
    default: return {};
    }
}

Qt::ItemFlags OrdersProxyModel::flags(const QModelIndex& index) const
{
    // Header rows have no source row; they are still live, tappable rows.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant OrdersProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) {
        const bool end = section == TotalColumn || section == StatusColumn;
        return int((end ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    static const char* captions[] = {"Order Ref", "Type", "Date", "Customer", "Items", "Total", "Status", ""};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QString();
}

// A grouped list already has its matches laid out, so there is nothing to fetch.
bool OrdersProxyModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && grouping_ == OrderGrouping::none && paging_.canLoadMore(matchCount());
}

void OrdersProxyModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    const int before = shownCount();
    // The step is taken on a copy because beginInsertRows() must run while rowCount() still gives
    // the old number. Going from 100 to 150 shown announces rows 100 to 149, and only then does
    // paging_ change.
    OrderPaging next = paging_;
    next.loadMore(matchCount());
    const int after = next.shown(matchCount());
    beginInsertRows({}, before, after - 1);
    paging_ = next;
    endInsertRows();
}

}  // namespace orvo

#include "moc_orders_proxy_model.cpp"
