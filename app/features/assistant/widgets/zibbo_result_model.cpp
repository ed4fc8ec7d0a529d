/*
 * Turns a response into list rows and answers a view's questions about them. setResponse fills two
 * tables side by side: one in drawing order with the headers, one of the answers alone, so a step
 * through the selection passes over headers. Both point into the stored response and are rebuilt
 * whenever it is replaced. The selection is a position among the answers, and its changes reach
 * the view through isSelectedRole.
 */
#include "app/features/assistant/widgets/zibbo_result_model.h"

namespace orvo {

namespace {

// What a painted answer shows, as assistive tools read it: its name, then what it adds.
std::pair<QString, QString> spokenParts(const ZibboResult& result) {
    // One overload for each kind of answer: std::visit does not compile when the variant gains a
    // kind that has none.
    struct Visitor {
        std::pair<QString, QString> operator()(const ZibboSearchResult& r) const {
            return {r.searchResult.title, r.searchResult.subtitle.value_or(QString())};
        }
        std::pair<QString, QString> operator()(const ZibboCalculationResult& r) const {
            const CalculationResult& c = r.calculation;
            const QString value = c.secondaryValue ? c.displayValue + QStringLiteral(" ") + *c.secondaryValue : c.displayValue;
            return {value, c.description};
        }
        std::pair<QString, QString> operator()(const ZibboActionResult& r) const {
            return {r.action.title, r.action.description};
        }
        std::pair<QString, QString> operator()(const ZibboQueryResult& r) const {
            return {r.queryResult.title, r.queryResult.description};
        }
    };
    return std::visit(Visitor{}, result);
}

}  // namespace

void ZibboResultModel::setResponse(std::optional<ZibboResponse> response) {
    beginResetModel();
    // Replaced first, because the tables keep pointers into response_. Pointers handed out by
    // resultOfRow end here as well.
    response_ = std::move(response);
    rows_.clear();
    flat_.clear();
    selected_ = 0;
    if (response_) {
        for (const ZibboResultGroup& group : response_->groups) {
            if (group.results.empty()) {
                continue;
            }
            rows_.push_back({&group, nullptr, -1});
            for (const ZibboResult& result : group.results) {
                const int flat = static_cast<int>(flat_.size());
                // rows_.size() is the row this answer is about to take, so this push comes before
                // the one below. Groups of 2, 0 and 3 answers put headers on rows 0 and 3, and
                // flat index 2 lands on row 4.
                flat_.push_back({&result, static_cast<int>(rows_.size())});
                rows_.push_back({nullptr, &result, flat});
            }
        }
    }
    endResetModel();
}

const ZibboResult* ZibboResultModel::resultOfRow(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return nullptr;
    }
    return rows_[static_cast<size_t>(row)].result;
}

int ZibboResultModel::rowOfFlatIndex(int flatIndex) const {
    if (flatIndex < 0 || flatIndex >= resultCount()) {
        return -1;
    }
    return flat_[static_cast<size_t>(flatIndex)].row;
}

void ZibboResultModel::setSelectedIndex(int flatIndex) {
    if (flatIndex == selected_) {
        return;
    }
    // Looked up before selected_ changes, so that the row losing the highlight is repainted as
    // well as the one gaining it. An index out of range is stored too; it maps to row -1 and
    // highlights nothing.
    const int oldRow = rowOfFlatIndex(selected_);
    selected_ = flatIndex;
    for (int row : {oldRow, rowOfFlatIndex(selected_)}) {
        if (row >= 0) {
            emit dataChanged(index(row), index(row), {isSelectedRole});
        }
    }
}

int ZibboResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ZibboResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) {
        return {};
    }
    const Row& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case isHeaderRole:
        return row.group != nullptr;
    case flatIndexRole:
        return row.flatIndex;
    case isSelectedRole:
        // Headers carry flat index -1, so without the result test a selection of -1 would mark
        // them.
        return row.result != nullptr && row.flatIndex == selected_;
    case Qt::DisplayRole:
        return row.group != nullptr ? row.group->title : QVariant();
    case Qt::AccessibleTextRole:
        return row.group != nullptr ? row.group->title : spokenParts(*row.result).first;
    case Qt::AccessibleDescriptionRole:
        return row.group != nullptr ? QString() : spokenParts(*row.result).second;
    default:
        return {};
    }
}

}  // namespace orvo
