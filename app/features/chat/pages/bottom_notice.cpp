/*
 * Shows a styled label over its page until a single-shot timer hides it; a further message
 * replaces the text and restarts the time.
 */
#include "app/features/chat/pages/bottom_notice.h"

namespace orvo {

BottomNotice::BottomNotice(const QString& objectName, QWidget* page) : QLabel(page)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    hide();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
}

void BottomNotice::showText(const QString& text, const QColor& background, int bottomGap, int ms)
{
    setText(text);
    setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 10px 16px;")
                      .arg(background.name()));
    // Must come before place, which centres by the label's size: 200 wide on a 400 page gives x =
    // 100.
    adjustSize();
    place(bottomGap);
    show();
    raise();
    timer_.start(ms);
}

void BottomNotice::place(int bottomGap)
{
    const QWidget* page = parentWidget();
    move((page->width() - width()) / 2, page->height() - height() - bottomGap);
}

}  // namespace orvo
