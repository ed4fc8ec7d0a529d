#include "app/pages/login_failure_dialog.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvo {

LoginFailureDialog::LoginFailureDialog(const QString& message, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("loginFailureDialog"));
    setWindowTitle(QStringLiteral("Login Failed"));
    setModal(true);
    setMinimumWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);

    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::pixmap(MaterialIcons::errorOutline, AppTheme::current().scheme.error, 24,
                                          devicePixelRatioF()));
    auto* heading = new QLabel(QStringLiteral("Login Failed"), this);
    heading->setObjectName(QStringLiteral("loginFailureTitle"));
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    // The English title stands beside its icon in either direction: given the
    // free width, it took its own left-to-right alignment and on an Arabic
    // desktop sat at the row's far end from the icon.
    title->addWidget(icon);
    title->addWidget(heading);
    title->addStretch(1);
    column->addLayout(title);

    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("loginFailureMessage"));
    text->setWordWrap(true);
    // Laid out as a text document, as the card's notices are: the plain
    // painter path let a right-to-left line with English words run past the
    // left edge, its first letter cut off.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("loginFailureOk"));
    ok->setProperty("variant", QStringLiteral("text"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(ok);
    column->addLayout(actions);
}

LoginFailureDialog* LoginFailureDialog::open(const QString& message, QWidget* parent)
{
    auto* dialog = new LoginFailureDialog(message, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

}  // namespace orvo

#include "moc_login_failure_dialog.cpp"
