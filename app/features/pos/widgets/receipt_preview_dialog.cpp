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
#include <cmath>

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
    failure_ = new QLabel(pages_);
    failure_->setObjectName(QStringLiteral("receiptPreviewFailure"));
    failure_->setWordWrap(true);
    failure_->setMargin(RollPageView::kMargin);
    failure_->hide();
    stack->addWidget(failure_);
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
    const double pixelsPerPoint = logicalDpiY() / 72.0 * zoom_ * ratio;
    strips_.clear();
    failure_->hide();
    try {
        const QList<QSizeF> sizes = ReceiptService::rollPageSizes(receipt_, at_);
        // Strips for two screens of the area and a strip at each end: enough to
        // scroll back and forth without drawing again, whatever the receipt's length.
        const int width = static_cast<int>(std::ceil(ReceiptService::kPageWidthPt * pixelsPerPoint));
        const int screen = static_cast<int>(std::max(area_->viewport()->height(), 720) * ratio);
        strips_.setMaxCost(qsizetype(width) * 4 * (2 * screen + 2 * RollPageView::kStripHeight) / 1024);
        shownPages_ = static_cast<int>(sizes.size());
        for (int i = 0; i < shownPages_; ++i) {
            const QSize pixels(static_cast<int>(std::ceil(sizes[i].width() * pixelsPerPoint)),
                               static_cast<int>(std::ceil(sizes[i].height() * pixelsPerPoint)));
            RollPageView* view = pageView(i);
            view->setPage(i, pixels, ratio, [this, i, pixelsPerPoint](const QRect& part) {
                return ReceiptService::renderRollPart(receipt_, at_, pixelsPerPoint, i, part);
            });
            view->show();
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error showing the receipt preview"), error);
        shownPages_ = 0;
        showFailure(QString::fromUtf8(error.what()));
    }
    for (int i = shownPages_; i < pageViews_.size(); ++i) pageViews_[i]->hide();
    pages_->adjustSize();
    zoomText_->setText(QStringLiteral("%1 %").arg(qRound(zoom_ * 100)));
}

void ReceiptPreviewDialog::showFailure(const QString& error)
{
    failure_->setText(tillText("The receipt could not be shown: ", "تعذر عرض الإيصال: ") + error);
    failure_->show();
    pages_->adjustSize();
}

// The view of page `index`, made when first needed. Its margin is the grey
// desk around the page, so two pages lie a margin's double apart.
RollPageView* ReceiptPreviewDialog::pageView(int index)
{
    while (pageViews_.size() <= index) {
        auto* view = new RollPageView(&strips_, [this](const QString& error) { showFailure(error); }, pages_);
        qobject_cast<QBoxLayout*>(pages_->layout())->insertWidget(static_cast<int>(pageViews_.size()), view);
        pageViews_ << view;
    }
    return pageViews_[index];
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
    for (int i = 0; i < shownPages_; ++i) out << pageViews_[i]->picture();
    return out;
}

QImage ReceiptPreviewDialog::pageImage() const
{
    return shownPages_ > 0 ? pageViews_[0]->picture() : QImage();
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
