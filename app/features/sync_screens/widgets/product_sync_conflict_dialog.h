// The question a product push asks when its barcode or name is already
// another remote product's: edit the clashing value on either side, keep
// both, or cancel, each saying what it does to the other device's product.
// The sync goes on meanwhile, the clashing product set aside; English only.
// UI thread.
#pragma once

#include "app/features/sync_screens/widgets/sync_conflict_dialog_base.h"
#include "app/services/sync/sync_conflict_records.h"

#include <functional>
#include <optional>

class QLineEdit;

namespace orvo {

class ProductSyncConflictDialog : public SyncConflictDialogBase {
    Q_OBJECT
public:
    explicit ProductSyncConflictDialog(ProductConflictInfo info, QWidget* parent = nullptr);

    // Shows the dialog over `parent`'s window and returns the answer; none
    // when the dialog went away without one.
    [[nodiscard]] static std::optional<ProductConflictResolutionResult> ask(QWidget* parent,
                                                                            const ProductConflictInfo& info);
    // Shows it without waiting; `done` hears the answer, or none when it went away without one.
    static void present(QWidget* parent, const ProductConflictInfo& info,
                        std::function<void(std::optional<ProductConflictResolutionResult>)> done);

    [[nodiscard]] const std::optional<ProductConflictResolutionResult>& answer() const { return answer_; }
    [[nodiscard]] std::optional<QString> validateValues() const;
    // None when nothing changed.
    [[nodiscard]] std::optional<ProductConflictResolutionResult> buildResolutionResult() const;

    // The field of the clashing value on one side.
    [[nodiscard]] QLineEdit* field(bool local) const;

protected:
    void onCancel() override;
    void onKeepBoth() override;
    void onResolve() override;

private:
    void buildSide(bool local);
    void describe();

    ProductConflictInfo info_;
    bool isBarcodeConflict_ = false;
    QLineEdit* localBarcode_ = nullptr;
    QLineEdit* remoteBarcode_ = nullptr;
    QLineEdit* localName_ = nullptr;
    QLineEdit* remoteName_ = nullptr;
    QString initialLocal_;
    QString initialRemote_;
    std::optional<ProductConflictResolutionResult> answer_;
};

}  // namespace orvo
