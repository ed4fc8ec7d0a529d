// The print preview of a receipt inside the program: the roll pages exactly
// as the printer gets them (a receipt past the longest page goes on over
// further pages, one under the other), at their real size on this screen
// (zoomable; only what is in view is drawn and kept), with
// Print, "Open as PDF" (the desktop's viewer, through the private cache)
// and Close. Nothing needs a viewer installed to see the receipt. UI thread;
// deletes itself when closed.
#pragma once

#include "app/features/pos/services/receipt.h"
#include "app/features/pos/widgets/roll_page_view.h"

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QList>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace orvo {

class ReceiptPreviewDialog : public QDialog {
    Q_OBJECT

public:
    // Hands the receipt to the printer when the user asks.
    using Print = std::function<void(const Receipt& receipt)>;

    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 3.0;

    ReceiptPreviewDialog(Receipt receipt, Print print, QWidget* parent = nullptr);

    // Opens the preview over `parent` (not modal to the checkout's work).
    static ReceiptPreviewDialog* showFor(QWidget* parent, Receipt receipt, Print print);

    [[nodiscard]] double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // The pages as shown now, the first alone (for tests and the screen check).
    [[nodiscard]] QList<QImage> pageImages() const;
    [[nodiscard]] QImage pageImage() const;
    [[nodiscard]] const Receipt& receipt() const { return receipt_; }
    [[nodiscard]] QString problem() const;
    // What the pictures of the pages in view take now, in bytes.
    [[nodiscard]] qint64 heldPictureBytes() const { return qint64(strips_.totalCost()) * 1024; }

private:
    void buildButtons();
    void render();
    RollPageView* pageView(int index);
    void showFailure(const QString& error);
    void openAsPdf();

    Receipt receipt_;
    Print print_;
    QDateTime at_;
    double zoom_ = 1.0;
    int shownPages_ = 0;
    QScrollArea* area_ = nullptr;
    QWidget* pages_ = nullptr;
    RollPageView::StripCache strips_;
    QList<RollPageView*> pageViews_;
    QLabel* failure_ = nullptr;
    QLabel* zoomText_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* openPdf_ = nullptr;
};

}  // namespace orvo
