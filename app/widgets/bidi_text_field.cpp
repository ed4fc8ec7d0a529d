#include "app/widgets/bidi_text_field.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

namespace orvo {

namespace {

bool isRightToLeftLetter(char16_t unit)
{
    return (unit >= 0x0591 && unit <= 0x07FF) || (unit >= 0xFB1D && unit <= 0xFDFD) || (unit >= 0xFE70 && unit <= 0xFEFC);
}

bool isLeftToRightLetter(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

}  // namespace

BidiTextField::BidiTextField(Options options, QWidget* parent) : QPlainTextEdit(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("bidiTextField"));
    if (options_.document) {
        // A plain document comes with a rich-text layout, which this field cannot use.
        if (!qobject_cast<QPlainTextDocumentLayout*>(options_.document->documentLayout()))
            options_.document->setDocumentLayout(new QPlainTextDocumentLayout(options_.document));
        setDocument(options_.document);
    }
    options_.minLines = std::max(1, options_.minLines);
    options_.maxLines = std::max(options_.minLines, options_.maxLines);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &BidiTextField::onTextChanged);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &BidiTextField::fitHeight);
    applyDirection();
    onTextChanged();
    fitHeight();
}

BidiTextField::Direction BidiTextField::detect(const QString& text)
{
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (isRightToLeftLetter(unit)) return Direction::rightToLeft;
        if (isLeftToRightLetter(unit)) return Direction::leftToRight;
    }
    return Direction::none;
}

void BidiTextField::onTextChanged()
{
    const QString text = toPlainText();
    Direction next = direction_;
    if (text.isEmpty())
        next = Direction::none;
    else if (direction_ == Direction::none)
        next = detect(text);
    // A chosen direction stays while the field holds text.
    if (next == direction_) return;
    direction_ = next;
    applyDirection();
    emit directionChanged(direction_);
}

void BidiTextField::applyDirection()
{
    if (applying_) return;
    applying_ = true;
    // Empty, or with no strong letter yet, it reads as its page does (and
    // follows the page's language when it switches): on an Arabic page the
    // caret and the first letter start at the right.
    if (direction_ == Direction::none)
        unsetLayoutDirection();
    else
        setLayoutDirection(direction_ == Direction::rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const Qt::LayoutDirection dir = layoutDirection();
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(dir);
    // The plain-text layout does not mirror a leading alignment by the text's
    // direction: right to left text is put at the right edge by name.
    option.setAlignment(Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    document()->setDefaultTextOption(option);
    applying_ = false;
}

void BidiTextField::keyPressEvent(QKeyEvent* event)
{
    // Only a fresh press of the main Enter key; the keypad's Enter and repeats
    // are left to the field.
    const bool enter = event->key() == Qt::Key_Return && !event->isAutoRepeat() &&
                       !event->modifiers().testFlag(Qt::KeypadModifier);
    if (!enter || !isEnabled()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        QTextCursor cursor = textCursor();
        cursor.insertText(QStringLiteral("\n"));
        setTextCursor(cursor);
        event->accept();
        return;
    }
    if (toPlainText().trimmed().isEmpty()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (options_.onSubmitted) options_.onSubmitted();
    event->accept();
}

void BidiTextField::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) fitHeight();
    // Put on another page, or the page's language switched, while no strong letter chose.
    if (event->type() == QEvent::LayoutDirectionChange && direction_ == Direction::none) applyDirection();
}

int BidiTextField::heightForLines(int lines) const
{
    const QMargins margins = contentsMargins();
    const int frame = 2 * int(document()->documentMargin());
    return lines * fontMetrics().lineSpacing() + frame + margins.top() + margins.bottom() + 2;
}

void BidiTextField::fitHeight()
{
    const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()), options_.minLines,
                                 options_.maxLines);
    const int height = heightForLines(lines);
    if (height != this->height()) setFixedHeight(height);
    setVerticalScrollBarPolicy(document()->documentLayout()->documentSize().height() > options_.maxLines
                                   ? Qt::ScrollBarAsNeeded
                                   : Qt::ScrollBarAlwaysOff);
}

QSize BidiTextField::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), heightForLines(options_.minLines)};
}

QSize BidiTextField::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), heightForLines(options_.minLines)};
}

}  // namespace orvo

#include "moc_bidi_text_field.cpp"
