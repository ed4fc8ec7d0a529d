#include "app/features/warehouse/widgets/warehouse_selector.h"

#include "app/core/app_logger.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include <QComboBox>
#include <algorithm>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace orvo {

WarehouseSelector::WarehouseSelector(AppDatabase& db, Options options, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options)), selected_(options_.selectedWarehouseId)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("warehouseSelectorLabel"));
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("warehouseSelectorCombo"));
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("warehouseSelectorError"));
    // The error's red in the shade that reads on the window.
    error_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;")
                              .arg(readableTone(appColors().error, palette().color(QPalette::Window)).name()));
    layout->addWidget(label_);
    layout->addWidget(combo_);
    layout->addWidget(error_);
    connect(combo_, &QComboBox::activated, this, &WarehouseSelector::choose);
    rebuild();
    // Loaded from the event loop, so the owner sees the loading state first.
    QTimer::singleShot(0, this, &WarehouseSelector::loadWarehouses);
}

void WarehouseSelector::loadWarehouses()
{
    try {
        warehouses_ = WarehouseService(db_).getActiveWarehouses();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading warehouses"), error);
        warehouses_.clear();
    }
    loading_ = false;
    bool autoChosen = false;
    if (options_.isRequired && (!selected_ || selected_->isEmpty()) && !warehouses_.empty()) {
        const auto def = std::find_if(warehouses_.begin(), warehouses_.end(), [](const auto& w) { return w.isDefault; });
        selected_ = (def != warehouses_.end() ? *def : warehouses_.front()).id;
        autoChosen = true;
    }
    rebuild();
    QPointer<WarehouseSelector> self(this);
    if (autoChosen && options_.onChanged) options_.onChanged(selected_);
    if (self) emit loaded();
}

void WarehouseSelector::rebuild()
{
    filling_ = true;
    combo_->clear();
    error_->hide();
    if (loading_) {
        label_->setText(QStringLiteral("Loading warehouses..."));
        combo_->setEnabled(false);
        filling_ = false;
        return;
    }
    label_->setText(options_.label);
    label_->setVisible(!options_.label.isEmpty());
    if (warehouses_.empty()) {
        combo_->setEnabled(false);
        if (options_.isRequired) {
            error_->setText(QStringLiteral("No warehouses available"));
            error_->show();
        }
        filling_ = false;
        return;
    }
    combo_->setEnabled(true);
    int current = -1;
    for (const auto& w : warehouses_) {
        combo_->addItem(w.isDefault ? w.name + QStringLiteral("  \u2022 Default") : w.name, w.id);
        if (selected_ && w.id == *selected_) current = combo_->count() - 1;
    }
    // A stored id that is no longer listed shows as no choice.
    combo_->setCurrentIndex(current);
    if (current < 0) combo_->setPlaceholderText(options_.label);
    filling_ = false;
}

void WarehouseSelector::choose(int index)
{
    if (filling_ || index < 0 || index >= static_cast<int>(warehouses_.size())) return;
    selected_ = warehouses_[static_cast<size_t>(index)].id;
    if (options_.onChanged) options_.onChanged(selected_);
}

void WarehouseSelector::setSelectedWarehouseId(const std::optional<QString>& id)
{
    if (id == selected_) return;
    selected_ = id;
    if (!loading_) rebuild();
}

QString WarehouseSelector::validate() const
{
    if (options_.isRequired && (!selected_ || selected_->isEmpty())) return QStringLiteral("Please select a warehouse");
    return {};
}

}  // namespace orvo

#include "moc_warehouse_selector.cpp"
