/*
 * Switches a line edit between showing the owner's number and taking a typed one. Gaining focus
 * sets editing_, which makes setValue keep the text; losing focus clears it and submits, as Enter
 * does without leaving. Only setValue writes value_, so an owner that accepts a reported number
 * has to hand it back, or a later refused entry restores the older one.
 */
#include "app/features/nursery/widgets/inline_time_input.h"

#include "app/utils/search_text.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace orvo {

InlineTimeInput::InlineTimeInput(int maxValue, std::function<void(int)> onChanged, QWidget* parent)
    : QLineEdit(parent), maxValue_(maxValue), onChanged_(std::move(onChanged))
{
    setMaxLength(2);
    setAlignment(Qt::AlignCenter);
    setFixedSize(64, 56);
    setInputMethodHints(Qt::ImhDigitsOnly);
    QFont f = font();
    f.setPixelSize(28);
    f.setBold(true);
    setFont(f);
    setText(displayText());
}

QString InlineTimeInput::displayText() const
{
    return value_ ? QStringLiteral("%1").arg(*value_, 2, 10, QLatin1Char('0')) : QStringLiteral("--");
}

void InlineTimeInput::setValue(std::optional<int> value)
{
    value_ = value;
    if (!editing_) setText(displayText());
}

void InlineTimeInput::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    editing_ = true;
    // The "--" would use up both permitted characters.
    if (!value_) clear();
    // After the click that gave focus has placed the cursor.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void InlineTimeInput::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Cleared before submitting, so a setValue made from onChanged_ can already replace the text.
    editing_ = false;
    validateAndSubmit();
}

void InlineTimeInput::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The base class is skipped: QLineEdit lets Return travel on to the parent, where it could
        // press a dialog's default button.
        validateAndSubmit();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void InlineTimeInput::validateAndSubmit()
{
    bool ok = false;
    const int n = latinNumberText(text().trimmed()).toInt(&ok);
    // With a bound of 24, "7" becomes "07" and "23" passes, while "24" and an empty field are
    // refused.
    if (!ok || n < 0 || n >= maxValue_) {
        setText(displayText());
        return;
    }
    setText(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    if (onChanged_) onChanged_(n);
}

}  // namespace orvo
