/*
 * Shows a product's attribute groups as rows of buttons with a quantity, and reports the choice
 * through a callback when the dialog finishes. The widgets hold no state of their own that counts:
 * a click changes selection_, and refresh() then sets rows, quantity and confirm button from it.
 * The constructor therefore builds all of these widgets before its first refresh(), which uses
 * them without null checks. Both buttons and closing the window end in the finished handler, which
 * is the one place that calls done_.
 */
#include "app/features/inventory/widgets/attribute_selection_dialog.h"

#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/l10n/bidi_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvo {

// Converts to the main currency and gives two decimals. A negative number brings its own minus
// sign, so only a positive one gets a sign added. Zero and non-finite values give an empty text,
// which buildGroups() takes as no second line.
QString AttributeSelectionDialog::adjustmentText(double usd)
{
    if (usd == 0.0 || !std::isfinite(usd)) return {};
    const QString amount = QString::number(CurrencyService::convertFromUSD(usd), 'f', 2);
    return usd > 0 ? QStringLiteral("+") + amount : amount;
}

AttributeSelectionDialog* AttributeSelectionDialog::showProductAttributeSelectionDialog(
    QWidget* context, std::vector<ProductAttributeGroupWithOptions> groups, const QString& productName, Done done)
{
    // The dialog hangs on the whole window and not on the calling widget, so open() blocks input
    // to that window; a null context gives a dialog without a parent.
    auto* dialog = new AttributeSelectionDialog(std::move(groups), productName, std::move(done),
                                                context ? context->window() : nullptr);
    dialog->open();
    return dialog;
}

AttributeSelectionDialog::AttributeSelectionDialog(std::vector<ProductAttributeGroupWithOptions> groups,
                                                   const QString& productName, Done done, QWidget* parent)
    : QDialog(parent), selection_(std::move(groups)), done_(std::move(done))
{
    prepareAttributeDialog(this, "attribute_selection_dialog", productName, 420, 520);
    auto* column = new QVBoxLayout(this);
    auto* title = makeLargeBoldTitle(productName, this);
    title->setObjectName(QStringLiteral("attribute_selection_title"));
    alignToStart(title);
    column->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // All option rows and the quantity box live under this widget, which is where refresh()
    // searches for them.
    rows_ = new QWidget(scroll);
    auto* body = new QVBoxLayout(rows_);
    auto* heading = new QLabel(productText("Attribute groups", "مجموعات الخصائص"), rows_);
    heading->setFont(title->font());
    body->addWidget(heading);
    buildGroups(body);
    auto* divider = new QFrame(rows_);
    divider->setFrameShape(QFrame::HLine);
    body->addWidget(divider);
    body->addWidget(buildQuantity());
    body->addStretch(1);
    // The scroll area gets the widget once its layout is in place, as QScrollArea requires.
    scroll->setWidget(rows_);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(productText("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("attribute_selection_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    confirm_ = new QPushButton(this);
    confirm_->setObjectName(QStringLiteral("attribute_selection_confirm"));
    // Enter confirms, as long as refresh() has left the button enabled.
    confirm_->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(confirm_);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::finished, this, [this](int result) {
        if (!done_) return;
        // The callback is moved to a local first, so it runs once and stays alive during its own
        // call even if done_ is touched.
        const Done done = std::exchange(done_, {});
        if (result == QDialog::Accepted) {
            AttributeSelectionResult r = selection_.result();
            // "Skip" is still an answer: the caller gets a result with the quantity and no
            // options, whereas cancelling gives no result at all.
            if (selection_.offersSkip()) r.selectedOptions.clear();
            done(r);
        } else {
            done(std::nullopt);
        }
    });
    refresh();
}

// Each row carries its group and option id as properties. refresh() uses them to find the row's
// state, so rows need no separate list.
void AttributeSelectionDialog::buildGroups(QVBoxLayout* body)
{
    const QColor muted = AppTheme::current().colors.textSecondary;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The name is escaped because the label is rich text; a group called "<M>" would otherwise
    // vanish as a tag. The four parts go in with a single arg() call, so a "%3" inside a name is
    // not taken for a placeholder.
    for (const auto& group : selection_.groups()) {
        // A Latin group name opens an Arabic line: the line still reads from the right.
        auto* name = new QLabel(QStringLiteral("%1<b>%2</b> <i style=\"color:%3; font-size:small\">(%4)</i>")
                                    .arg(sentenceStart(rtl), textInLine(group.name, rtl).toHtmlEscaped(), muted.name(),
                                         group.required ? productText("Required", "مطلوب")
                                                        : productText("Optional", "اختياري")),
                                rows_);
        name->setObjectName(QStringLiteral("attribute_group_heading"));
        body->addWidget(name);
        const bool single = group.selectionType == QLatin1String("single");
        for (const auto& option : group.options) {
            QAbstractButton* row = single ? static_cast<QAbstractButton*>(new QRadioButton(rows_))
                                          : static_cast<QAbstractButton*>(new QCheckBox(rows_));
            // All radio rows share one parent, and Qt would treat them as one exclusive set:
            // picking a size would clear the colour of another group. selection_ keeps each group
            // to one choice instead.
            row->setAutoExclusive(false);
            row->setObjectName(QStringLiteral("option_%1").arg(option.id));
            row->setProperty("groupId", group.id);
            row->setProperty("optionId", option.id);
            const QString adjustment = adjustmentText(option.priceAdjustment);
            // The adjustment goes on a second line under the name, and an option without one keeps
            // a single line.
            row->setText(adjustment.isEmpty() ? option.name : option.name + QLatin1Char('\n') + adjustment);
            // Qt has already flipped the button when clicked arrives. Only clicked is connected,
            // so the setChecked() calls in refresh() do not come back here. The ids are captured
            // by value because the loop variables are gone by then.
            connect(row, &QAbstractButton::clicked, this, [this, single, gid = group.id, oid = option.id] {
                // A chosen radio row stays chosen.
                if (!(single && selection_.chosen(gid).value(0) == oid)) selection_.toggle(gid, oid);
                // Needed even when the selection did not change: without auto-exclusion a click
                // unchecks the chosen radio row, and this checks it again.
                refresh();
            });
            body->addWidget(row);
        }
    }
}

// Creates minus_ and quantity_, which refresh() fills. The lower bound of 1 is kept by the
// selection's decrement(), and the disabled button only shows it.
QWidget* AttributeSelectionDialog::buildQuantity()
{
    auto* box = new QWidget(rows_);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(productText("Quantity", "الكمية"), box));
    row->addStretch();
    minus_ = new QToolButton(box);
    minus_->setObjectName(QStringLiteral("attribute_quantity_minus"));
    minus_->setText(QStringLiteral("\u2212"));
    quantity_ = new QLabel(box);
    quantity_->setObjectName(QStringLiteral("attribute_quantity"));
    quantity_->setMinimumWidth(28);
    quantity_->setAlignment(Qt::AlignCenter);
    auto* plus = new QToolButton(box);
    plus->setObjectName(QStringLiteral("attribute_quantity_plus"));
    plus->setText(QStringLiteral("+"));
    connect(minus_, &QToolButton::clicked, this, [this] {
        selection_.decrement();
        refresh();
    });
    connect(plus, &QToolButton::clicked, this, [this] {
        selection_.increment();
        refresh();
    });
    row->addWidget(minus_);
    row->addWidget(quantity_);
    row->addWidget(plus);
    return box;
}

// Safe to repeat, since it only copies state from selection_ to the widgets. With a maximum of 2
// and two options chosen, the other rows of that group turn disabled; unchecking one enables them
// again.
void AttributeSelectionDialog::refresh()
{
    for (auto* row : rows_->findChildren<QAbstractButton*>()) {
        const QString gid = row->property("groupId").toString();
        // The quantity's plus and minus are also buttons under rows_; they have no group id and
        // are passed over here.
        if (gid.isEmpty()) continue;
        const QString oid = row->property("optionId").toString();
        const QStringList chosen = selection_.chosen(gid);
        for (const auto& g : selection_.groups()) {
            if (g.id != gid) continue;
            const bool single = g.selectionType == QLatin1String("single");
            row->setChecked(single ? chosen.value(0) == oid : chosen.contains(oid));
            row->setEnabled(selection_.isOptionEnabled(g, oid));
        }
    }
    quantity_->setText(QString::number(selection_.quantity()));
    minus_->setEnabled(selection_.quantity() > 1);
    // Picking the first option of an all-optional dialog turns "Skip" into "Add". The button may
    // be disabled at the same moment, if that group needs more than one.
    confirm_->setText(selection_.offersSkip() ? productText("Skip", "تخطي") : productText("Add", "إضافة"));
    confirm_->setEnabled(selection_.canConfirm());
}

}  // namespace orvo

#include "moc_attribute_selection_dialog.cpp"
