/*
 * Joins a line edit and a menu button into one number field whose owner keeps the real value.
 * Typed text is parsed on Return or when the field is left, then reported through onChanged; the
 * owner answers with setValue(). A preset skips the parsing and is reported at once. hadFocus_
 * ties these paths together: while it is set, setValue() stores the number but leaves the text
 * alone.
 */
#include "app/features/settings/widgets/currency_field_with_presets.h"

#include "app/theme/app_theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace orvo {

// format and parse are called without a check and must be set; onChanged may be empty.
CurrencyFieldWithPresets::CurrencyFieldWithPresets(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("currencyFieldWithPresets"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit_ = new QLineEdit(options_.format(options_.value), this);
    edit_->setObjectName(QStringLiteral("currencyFieldText"));
    edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit_->setMinimumWidth(72);
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("currencyFieldPresets"));
    button_->setArrowType(Qt::DownArrow);
    button_->setAutoRaise(true);
    button_->setCursor(Qt::PointingHandCursor);
    row->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, &CurrencyFieldWithPresets::showPresets);
    connect(edit_, &QLineEdit::returnPressed, this, &CurrencyFieldWithPresets::submitValue);
}

void CurrencyFieldWithPresets::setValue(double value)
{
    // The number is stored even when the text is left alone, so value() and a later fallback in
    // submitValue() use the newest one.
    const bool same = value == options_.value;
    options_.value = value;
    if (same || hadFocus_) return;
    edit_->setText(options_.format(value));
}

bool CurrencyFieldWithPresets::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        // The presets menu taking the keyboard, or another window, is no leaving of the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!focused && (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)) {
            // hadFocus_ stays true here, so opening the menu submits nothing and the submit waits
            // until the field is really left.
            return QWidget::eventFilter(watched, event);
        }
        if (!focused && hadFocus_) {
            hadFocus_ = false;  // the owner's answer to this submit re-formats the text
            submitValue();
        }
        hadFocus_ = focused;
    }
    return QWidget::eventFilter(watched, event);
}

// Unreadable text is replaced by the last stored value and nothing is reported. A readable one is
// reported but not stored: with 2 stored and 3 typed, value() stays 2 until the owner calls
// setValue(3). No comparison is made, so leaving the field untouched reports its number again.
void CurrencyFieldWithPresets::submitValue()
{
    const std::optional<double> parsed = options_.parse(edit_->text());
    if (!parsed) {
        edit_->setText(options_.format(options_.value));
        return;
    }
    if (options_.onChanged) options_.onChanged(*parsed);
}

void CurrencyFieldWithPresets::showPresets()
{
    // Built at the first opening and kept, so the labels are formatted once.
    if (!menu_) {
        menu_ = new QMenu(this);
        menu_->setObjectName(QStringLiteral("currencyPresetMenu"));
        for (const double preset : options_.presets) {
            QAction* action = menu_->addAction(options_.format(preset));
            connect(action, &QAction::triggered, this, [this, preset] {
                // The text is set directly because setValue() would skip it while hadFocus_ is
                // set. The value is stored before the report, so an owner passing the same number
                // back changes nothing.
                edit_->setText(options_.format(preset));
                options_.value = preset;
                if (options_.onChanged) options_.onChanged(preset);
            });
        }
    }
    // Below the field from its start edge: on a right-to-left page the menu ends at the field's right edge.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - menu_->sizeHint().width() : 0;
    // A field 140 wide with a menu 100 wide gives x = 40 on a right-to-left page, so both end at
    // 140; a menu 180 wide starts at -40.
    const QPoint below = mapToGlobal(QPoint(x, height()));
    menu_->popup(below);
}

}  // namespace orvo

#include "moc_currency_field_with_presets.cpp"
