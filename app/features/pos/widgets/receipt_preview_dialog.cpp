#include "app/features/pos/widgets/receipt_preview_dialog.h"

#include "app/core/app_logger.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/widgets/till_dialog_parts.h"
#include "app/widgets/till_text.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

ReceiptPreviewDialog::ReceiptPreviewDialog(Receipt receipt, Print print, QWidget* parent)
    : QDialog(parent), receipt_(std::move(receipt)), print_(std::move(print)), at_(ReceiptService::now())
{
    // One number for the picture, the print and the PDF.
    receipt_.receiptNumber = ReceiptService::receiptNumberFor(receipt_.receiptNumber, at_.toMSecsSinceEpoch());
    setObjectName(QStringLiteral("receiptPreviewDialog"));
    setWindowTitle(tillText("Receipt Preview", "معاينة الإيصال"));
    setLayoutDirection(tillIsArabic() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("receiptPreviewArea"));
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area_->setStyleSheet(QStringLiteral("QScrollArea { background: #9E9E9E; }"));
    pages_ = new QWidget;
    pages_->setObjectName(QStringLiteral("receiptPreviewPages"));
    auto* stack = new QVBoxLayout(pages_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area_->setWidget(pages_);
    area_->setWidgetResizable(false);
    // Around and between the pages the grey desk shows, not the window's
    // colour (the area gives what it holds a filled background: a black
    // frame in the dark theme).
    pages_->setAutoFillBackground(false);
    column->addWidget(area_, 1);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("receiptPreviewProblem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #B71C1C;"));
    problem_->hide();
    column->addWidget(problem_);
    buildButtons();
    render();
    const int width = pages_->sizeHint().width() + 40;
    resize(std::max(width, 460), 720);
}

void ReceiptPreviewDialog::buildButtons()
{
    auto* row = new QHBoxLayout;
    auto* smaller = new QPushButton(QStringLiteral("−"), this);
    smaller->setObjectName(QStringLiteral("receiptPreviewZoomOut"));
    smaller->setToolTip(tillText("Zoom out", "تصغير"));
    auto* larger = new QPushButton(QStringLiteral("+"), this);
    larger->setObjectName(QStringLiteral("receiptPreviewZoomIn"));
    larger->setToolTip(tillText("Zoom in", "تكبير"));
    for (QPushButton* b : {smaller, larger}) {
        // As wide as the text button's padding and its sign ask: held at a
        // fixed 36 the padding left the sign a sliver.
        b->setAutoDefault(false);
        EnterActivates::install(b);  // the dialog would hand Return to Print
        b->setProperty("variant", QStringLiteral("text"));
    }
    zoomText_ = new QLabel(this);
    zoomText_->setMinimumWidth(48);
    zoomText_->setAlignment(Qt::AlignCenter);
    openPdf_ = dialogButton(tillText("Open as PDF", "فتح كملف PDF"), QStringLiteral("receiptPreviewOpenPdf"), this,
                            QStringLiteral("outlined"));
    auto* close = dialogEndButton(tillText("Close", "إغلاق"), QStringLiteral("receiptPreviewClose"), this);
    auto* print = new QPushButton(tillText("Print", "طباعة"), this);
    print->setObjectName(QStringLiteral("receiptPreviewPrint"));
    print->setDefault(true);
    row->addWidget(smaller);
    row->addWidget(zoomText_);
    row->addWidget(larger);
    row->addStretch(1);
    row->addWidget(openPdf_);
    row->addWidget(close);
    row->addWidget(print);
    qobject_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(smaller, &QPushButton::clicked, this, [this] { setZoom(zoom_ - 0.25); });
    connect(larger, &QPushButton::clicked, this, [this] { setZoom(zoom_ + 0.25); });
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, this, [this] { setZoom(zoom_ - 0.25); });
    connect(new QShortcut(QKeySequence::ZoomIn, this), &QShortcut::activated, this, [this] { setZoom(zoom_ + 0.25); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this), &QShortcut::activated, this,
            &ReceiptPreviewDialog::openAsPdf);
    connect(openPdf_, &QPushButton::clicked, this, &ReceiptPreviewDialog::openAsPdf);
    connect(print, &QPushButton::clicked, this, [this] {
        if (print_) print_(receipt_);
        accept();
    });
    print->setFocus();
}

void ReceiptPreviewDialog::setZoom(double zoom)
{
    const double next = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (next == zoom_ && shownPages_ > 0) return;
    zoom_ = next;
    render();
}

void ReceiptPreviewDialog::render()
{
    // A point of the page is a point on this screen; the pictures are drawn
    // at the screen's pixel ratio so the text stays sharp.
    const double ratio = devicePixelRatioF();
    const double pixelsPerPoint = logicalDpiY() / 72.0 * zoom_;
    try {
        QList<QImage> images = ReceiptService::renderRollImages(receipt_, at_, pixelsPerPoint * ratio);
        // The labels hold the only copy: a long receipt zoomed in is large.
        shownPages_ = static_cast<int>(images.size());
        for (int i = 0; i < shownPages_; ++i) {
            images[i].setDevicePixelRatio(ratio);
            QLabel* label = pageLabel(i);
            label->setPixmap(QPixmap::fromImage(std::move(images[i])));
            label->show();
        }
        for (int i = shownPages_; i < pageLabels_.size(); ++i) pageLabels_[i]->hide();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error showing the receipt preview"), error);
        shownPages_ = 0;
        for (QLabel* label : pageLabels_) label->hide();
        QLabel* label = pageLabel(0);
        label->setText(tillText("The receipt could not be shown: ", "تعذر عرض الإيصال: ") + QString::fromUtf8(error.what()));
        label->show();
    }
    pages_->adjustSize();
    zoomText_->setText(QStringLiteral("%1 %").arg(qRound(zoom_ * 100)));
}

// The label of page `index`, made when first needed. Its margin is the grey
// desk around the page, so two pages lie a margin's double apart.
QLabel* ReceiptPreviewDialog::pageLabel(int index)
{
    while (pageLabels_.size() <= index) {
        auto* label = new QLabel(pages_);
        label->setObjectName(QStringLiteral("receiptPreviewPage"));
        label->setMargin(12);
        label->setAutoFillBackground(false);
        pages_->layout()->addWidget(label);
        pageLabels_ << label;
    }
    return pageLabels_[index];
}

void ReceiptPreviewDialog::openAsPdf()
{
    problem_->hide();
    // Answered on this dialog: one closed meanwhile has nobody to tell.
    ReceiptService::printReceipt(receipt_, true)
        .then(this, [](bool) {})
        .onFailed(this, [this](const std::exception& error) {
            AppLogger::e(QStringLiteral("Error opening the receipt as PDF"), error);
            // The preview itself stays: only the outside viewer is missing.
            problem_->setText(tillText("The PDF could not be opened: ", "تعذر فتح ملف PDF: ") +
                              QString::fromUtf8(error.what()));
            problem_->show();
        });
}

QList<QImage> ReceiptPreviewDialog::pageImages() const
{
    QList<QImage> out;
    for (int i = 0; i < shownPages_; ++i) out << pageLabels_[i]->pixmap().toImage();
    return out;
}

QImage ReceiptPreviewDialog::pageImage() const
{
    return shownPages_ > 0 ? pageLabels_[0]->pixmap().toImage() : QImage();
}

QString ReceiptPreviewDialog::problem() const
{
    return problem_->isHidden() ? QString() : problem_->text();
}

ReceiptPreviewDialog* ReceiptPreviewDialog::showFor(QWidget* parent, Receipt receipt, Print print)
{
    auto* dialog = new ReceiptPreviewDialog(std::move(receipt), std::move(print), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

}  // namespace orvo

#include "moc_receipt_preview_dialog.cpp"
