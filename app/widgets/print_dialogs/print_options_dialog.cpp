/*
 * Edits a working copy of the stored print options and saves it when Print is pressed. Controls
 * write their change into the copy, and refresh() copies it back to the controls and shows or
 * hides the parts that depend on it. A flag raised during refresh() stops the controls' signals
 * from writing back while they are being set. Reset replaces the copy with default options, and
 * Cancel closes without saving. The delivery section is built for delivery orders only, but the
 * other fields are edited the same way for each order type.
 */
#include "app/widgets/print_dialogs/print_options_dialog.h"

#include "app/widgets/open_dialog.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/material_icons.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>

namespace orvo {

namespace {

// A bold font `points` larger. A font sized in pixels (the application's style
// sheet sets them so) reports a point size of -1, which must not be the base.
QFont largerBold(QFont f, double points)
{
    f.setBold(true);
    if (f.pointSizeF() > 0) {
        f.setPointSizeF(f.pointSizeF() + points);
    } else if (f.pixelSize() > 0) {
        f.setPixelSize(f.pixelSize() + qRound(points * 4.0 / 3.0));
    } else {
        f.setPointSizeF(QFontInfo(f).pointSizeF() + points);
    }
    return f;
}

QLabel* optionsHeading(const QString& text)
{
    auto* label = new QLabel(text);
    label->setFont(largerBold(label->font(), 1));
    return label;
}

}  // namespace

// `working_` is loaded before any control exists; the controls are built without values and get
// them from the refresh() at the end. That call must stay after buildContent(), because it uses
// the pointers set there.
PrintOptionsDialog::PrintOptionsDialog(OrderType type, QWidget* parent)
    : QDialog(parent), working_(SalesOrderPrintOptions::load())
{
    setObjectName(QStringLiteral("print_options_dialog"));
    // Its texts are English in both languages, so it reads left to right in an Arabic program too.
    setLayoutDirection(Qt::LeftToRight);
    setWindowTitle(QStringLiteral("Print Options"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Print Options"));
    title->setObjectName(QStringLiteral("printOptionsTitle"));
    title->setFont(largerBold(title->font(), 4));
    auto* note = new QLabel(QStringLiteral("Auto-saved"));
    // The theme's muted grey, deep enough to read on the dialog in either theme.
    const QColor muted = readableTone(appColors().textSecondary, palette().color(QPalette::Window));
    note->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(muted.name()));
    // The small save mark before the note, in the note's grey.
    auto* savedIcon = new QLabel;
    savedIcon->setObjectName(QStringLiteral("printOptionsSavedIcon"));
    savedIcon->setPixmap(MaterialIcons::pixmap(0xe161, muted, 14, devicePixelRatioF()));
    savedIcon->setFixedSize(14, 14);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(savedIcon);
    titleRow->addSpacing(4);
    titleRow->addWidget(note);
    outer->addLayout(titleRow);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setFixedWidth(400);
    auto* column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignTop);
    buildContent(column, type == OrderType::deliveryOrder);
    scroll->setWidget(content);
    // 20 px wider than the fixed content, which leaves room for a vertical scroll bar beside it.
    scroll->setMinimumWidth(420);
    // Content 400 px high asks for 408 px; content of 700 px is held to 520 and scrolls. The hint
    // is taken before refresh() hides the image and footer controls, so it includes their height
    // and the dialog has room when they are switched on.
    scroll->setMinimumHeight(std::min(520, content->sizeHint().height() + 8));
    outer->addWidget(scroll, 1);

    // Cancel, Reset, Print, in this order on every platform.
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* resetButton = new QPushButton(QStringLiteral("Reset"));
    auto* print = new QPushButton(QStringLiteral("Print"));
    buttons->addStretch(1);
    for (QPushButton* b : {cancel, resetButton, print}) buttons->addWidget(b);
    cancel->setObjectName(QStringLiteral("print_options_cancel"));
    resetButton->setObjectName(QStringLiteral("print_options_reset"));
    print->setObjectName(QStringLiteral("print_options_print"));
    print->setDefault(true);
    // Cancel and Reset are plain text buttons; only Print is raised.
    for (QPushButton* b : {cancel, resetButton}) {
        b->setProperty("variant", QStringLiteral("text"));
        // In a dialog, a push button with autoDefault becomes the default while it has focus.
        // Turning that off leaves Print as the default button.
        b->setAutoDefault(false);
    }
    // A focused button takes Return as its own click: Qt would hand the key to Print.
    for (QPushButton* b : {cancel, resetButton, print}) EnterActivates::install(b);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(resetButton, &QPushButton::clicked, this, &PrintOptionsDialog::reset);
    connect(print, &QPushButton::clicked, this, &PrintOptionsDialog::confirm);
    outer->addLayout(buttons);
    refresh();
}

// Ties a check box to one bool of the options through a pointer to member, so one handler and one
// loop in refresh() serve all of them. The label is also the object name, so rewording it changes
// the name the box is found by. `column` must already belong to a widget, which then owns the box.
QCheckBox* PrintOptionsDialog::addCheck(QVBoxLayout* column, const QString& label, bool SalesOrderPrintOptions::*field)
{
    auto* box = new QCheckBox(label);
    box->setObjectName(label);
    column->addWidget(box);
    checks_.push_back({box, field});
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
        // setChecked() in refresh() also emits toggled; without this return it would start a
        // second refresh inside the first.
        if (refreshing_) return;
        working_.*field = on;
        // Some boxes govern other controls: product images show the size slider, the footer box
        // shows the text field. Refreshing after each change keeps them in step.
        refresh();
    });
    return box;
}

void PrintOptionsDialog::buildContent(QVBoxLayout* column, bool delivery)
{
    using O = SalesOrderPrintOptions;
    column->addWidget(optionsHeading(QStringLiteral("Page Orientation")));
    auto* orientation = new QHBoxLayout;
    portrait_ = new QRadioButton(QStringLiteral("Portrait"));
    landscape_ = new QRadioButton(QStringLiteral("Landscape"));
    // Neither is checked for a stored orientation of another text.
    portrait_->setAutoExclusive(false);
    landscape_->setAutoExclusive(false);
    orientation->addWidget(portrait_);
    orientation->addSpacing(20);
    orientation->addWidget(landscape_);
    orientation->addStretch(1);
    column->addLayout(orientation);
    // Without auto-exclusion, clicking the button that is already checked unchecks it. refresh()
    // checks it again and unchecks the other one. The clicked signal does not fire for
    // setChecked(), so no guard is needed here.
    connect(portrait_, &QRadioButton::clicked, this, [this] {
        working_.pageOrientation = QStringLiteral("portrait");
        refresh();
    });
    connect(landscape_, &QRadioButton::clicked, this, [this] {
        working_.pageOrientation = QStringLiteral("landscape");
        refresh();
    });

    column->addWidget(optionsHeading(QStringLiteral("Content Options")));
    addCheck(column, QStringLiteral("Show Company Logo"), &O::showCompanyLogo);
    addCheck(column, QStringLiteral("Show Customer Details"), &O::showCustomerDetails);
    addCheck(column, QStringLiteral("Show Product Images"), &O::showProductImages);
    addCheck(column, QStringLiteral("Show Product Barcodes"), &O::showProductBarcodes);
    addCheck(column, QStringLiteral("Show Discount Details"), &O::showDiscountDetails);
    addCheck(column, QStringLiteral("Show Tax Breakdown"), &O::showTaxBreakdown);
    addCheck(column, QStringLiteral("Show Payment Details"), &O::showPaymentDetails);
    addCheck(column, QStringLiteral("Show Footer"), &O::showFooter);

    // For other order types these boxes are not created, so their fields keep the loaded values,
    // or the defaults after a reset, and are saved with the rest.
    if (delivery) {
        // A 1 px rule the application sheet draws in the theme's divider colour
        // (a plain frame line was black, lost on the dark theme).
        auto* line = new QFrame;
        line->setObjectName(QStringLiteral("deliveryDivider"));
        line->setProperty("role", QStringLiteral("divider"));
        line->setFixedHeight(1);
        column->addWidget(line);
        column->addWidget(optionsHeading(QStringLiteral("Delivery Order Details")));
        addCheck(column, QStringLiteral("Show Address 1"), &O::showAddress1);
        addCheck(column, QStringLiteral("Show Address 2"), &O::showAddress2);
        addCheck(column, QStringLiteral("Show Phone Number 1"), &O::showPhoneNumber1);
        addCheck(column, QStringLiteral("Show Phone Number 2"), &O::showPhoneNumber2);
        addCheck(column, QStringLiteral("Show Order Barcode"), &O::showOrderBarcode);
        addCheck(column, QStringLiteral("Show Time Order Taken"), &O::showTimeOrderTaken);
        addCheck(column, QStringLiteral("Show Time to Receive"), &O::showTimeToReceive);
        addCheck(column, QStringLiteral("Show Customization Details"), &O::showCustomizationDetails);
        addCheck(column, QStringLiteral("Show Delivery Notes"), &O::showDeliveryNotes);
        addCheck(column, QStringLiteral("Show Attentions"), &O::showAttentions);
        addCheck(column, QStringLiteral("Show Number of Bags"), &O::showNumberOfBags);
    }

    // The heading text is left empty here because refresh() writes it with the current size.
    imageHeading_ = optionsHeading(QString());
    imageSlider_ = new QSlider(Qt::Horizontal);
    imageSlider_->setObjectName(QStringLiteral("print_options_image_size"));
    imageSlider_->setRange(30, 100);
    imageSlider_->setSingleStep(5);
    imageSlider_->setPageStep(5);
    column->addWidget(imageHeading_);
    column->addWidget(imageSlider_);
    connect(imageSlider_, &QSlider::valueChanged, this, [this](int value) {
        if (refreshing_) return;
        // Dragging can stop at any whole number, so the value is rounded to the nearest step: 32
        // gives 30 + 4 / 5 * 5 = 30, 33 gives 30 + 5 / 5 * 5 = 35, and 100 stays 100. The integer
        // division does the rounding and must come before the multiplication. refresh() then moves
        // the handle to the rounded value.
        working_.imageSize = double(30 + (value - 30 + 2) / 5 * 5);  // 14 steps of 5
        refresh();
    });

    footerHeading_ = optionsHeading(QStringLiteral("Custom Footer Text"));
    footerText_ = new QLineEdit;
    footerText_->setObjectName(QStringLiteral("print_options_footer"));
    footerText_->setPlaceholderText(QStringLiteral("Enter custom footer text (optional)"));
    column->addWidget(footerHeading_);
    column->addWidget(footerText_);
    connect(footerText_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (refreshing_) return;
        // An empty field is stored as no text at all, not as an empty string. No refresh is
        // needed, since nothing else in the dialog depends on this text.
        working_.customFooterText = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    });
}

void PrintOptionsDialog::refresh()
{
    // While this is set the guarded handlers return at once. Otherwise a loaded image size of 33
    // would be rewritten to 35 just by being shown, because setValue() emits valueChanged.
    refreshing_ = true;
    for (const BoolControl& c : checks_) c.box->setChecked(working_.*c.field);
    portrait_->setChecked(working_.pageOrientation == QLatin1String("portrait"));
    landscape_->setChecked(working_.pageOrientation == QLatin1String("landscape"));
    // The conversion cuts off decimals, so 62.5 reads "62px"; the stored value is not touched by
    // it.
    imageHeading_->setText(QStringLiteral("Image Size: %1px").arg(int(working_.imageSize)));
    imageSlider_->setValue(int(working_.imageSize));
    imageHeading_->setVisible(working_.showProductImages);
    imageSlider_->setVisible(working_.showProductImages);
    footerHeading_->setVisible(working_.showFooter);
    footerText_->setVisible(working_.showFooter);
    // A missing text compares as an empty one. Skipping setText() when nothing changed leaves the
    // cursor and undo history of the field alone, as setText() would reset both.
    if (footerText_->text() != working_.customFooterText.value_or(QString())) {
        footerText_->setText(working_.customFooterText.value_or(QString()));
    }
    refreshing_ = false;
}

// Changes only the working copy and the controls; the stored options stay as they were until
// confirm() saves.
void PrintOptionsDialog::reset()
{
    working_ = SalesOrderPrintOptions();
    refresh();
}

void PrintOptionsDialog::confirm()
{
    // Saved before accept(), so whoever reacts to the dialog closing already finds the new options
    // stored.
    SalesOrderPrintOptions::save(working_);
    accept();
}

void PrintOptionsDialog::ask(QWidget* page, OrderType type, std::function<void(std::optional<SalesOrderPrintOptions>)> done)
{
    // The second argument reads the answer from the dialog itself, so the caller gets the same
    // options confirm() has saved and need not load them again.
    askDialog(new PrintOptionsDialog(type, page), [](const PrintOptionsDialog& asked) { return asked.workingCopy(); },
              std::move(done));
}

}  // namespace orvo

#include "moc_print_options_dialog.cpp"
