// The answers of one response as one list: each group's title as a header
// row, then its answers. Rows of answers also carry their flat position (the
// count of answers before them), which the keyboard selection uses.
#pragma once

#include "app/features/assistant/services/zibbo_response.h"

#include <QAbstractListModel>

#include <optional>

namespace orvo {

class ZibboResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { isHeaderRole = Qt::UserRole + 1, flatIndexRole, isSelectedRole };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the answers; none empties the list. The selection goes back to 0.
    void setResponse(std::optional<ZibboResponse> response);
    [[nodiscard]] const std::optional<ZibboResponse>& response() const { return response_; }

    [[nodiscard]] int resultCount() const { return static_cast<int>(flat_.size()); }
    [[nodiscard]] const ZibboResult& resultAt(int flatIndex) const { return *flat_.at(flatIndex).result; }
    // The answer drawn on a row, or nullptr for a header row.
    [[nodiscard]] const ZibboResult* resultOfRow(int row) const;
    [[nodiscard]] int rowOfFlatIndex(int flatIndex) const;

    [[nodiscard]] int selectedIndex() const { return selected_; }
    void setSelectedIndex(int flatIndex);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row {
        const ZibboResultGroup* group = nullptr;  // header rows
        const ZibboResult* result = nullptr;      // answer rows
        int flatIndex = -1;
    };
    struct FlatEntry {
        const ZibboResult* result;
        int row;
    };

    std::optional<ZibboResponse> response_;
    std::vector<Row> rows_;
    std::vector<FlatEntry> flat_;
    int selected_ = 0;
};

}  // namespace orvo
