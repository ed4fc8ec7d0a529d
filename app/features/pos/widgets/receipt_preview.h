// The checkout's picture of the receipt: the same receipt model painted by
// the preview layout on white with a light grey border, as tall as its
// content, inside a scroll area. UI thread; owned by its parent.
#pragma once

#include "app/features/pos/services/receipt.h"

#include <QDateTime>
#include <QWidget>

class QScrollArea;

namespace orvo {

class ReceiptPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 320;

    ReceiptPreview(Receipt receipt, QDateTime now, QWidget* parent = nullptr);

    // The preview of `receipt` at `now` in a scroll area (ReceiptService's
    // buildReceiptPreview): the order's time stands in `scheduledTime`.
    [[nodiscard]] static QScrollArea* build(const Receipt& receipt, const QDateTime& now, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] const Receipt& receipt() const { return receipt_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Receipt receipt_;
    QDateTime now_;
    int contentHeight_ = 0;
};

}  // namespace orvo
