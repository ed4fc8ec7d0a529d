#include "app/pages/login_error_box.h"
#include "app/pages/measured_label.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orvo {

LoginNoticeRow LoginNoticeRow::build(QWidget* box, const QString& textName)
{
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* icon = new QLabel(box);
    icon->setFixedSize(20, 20);
    auto* text = new MeasuredLabel(box);
    text->setObjectName(textName);
    text->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return {icon, text};
}

LoginErrorBox::LoginErrorBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginErrorBox"));
    const LoginNoticeRow row = LoginNoticeRow::build(this, QStringLiteral("loginErrorText"));
    icon_ = row.icon;
    text_ = row.text;
    hide();
}

void LoginErrorBox::setMessage(const QString& message)
{
    const AppColors& colors = appColors();
    icon_->setPixmap(MaterialIcons::pixmap(MaterialIcons::error, colors.error, 20, devicePixelRatioF()));
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, colors.error);
    text_->setPalette(palette);
    // Selectable text is laid out as a text document, which wraps a line that
    // mixes directions within the width; the plain painter path let such a
    // right-to-left line run past the left edge, its first letter cut off.
    // Set with the first message: the reachability banner, built alike and
    // drawn at start, keeps the plain path.
    if (!message.isEmpty()) text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setText(message);
    setVisible(!message.isEmpty());
}

QString LoginErrorBox::message() const
{
    return text_->text();
}

void LoginErrorBox::paintEvent(QPaintEvent*)
{
    const AppColors& colors = appColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.errorBorder, 1));
    painter.setBrush(colors.errorBackground);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

}  // namespace orvo

#include "moc_login_error_box.cpp"
