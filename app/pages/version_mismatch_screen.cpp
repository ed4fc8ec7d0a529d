#include "app/pages/version_mismatch_screen.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

VersionMismatchScreen::VersionMismatchScreen(const VersionMismatchException& mismatch, AuthProvider*,
                                             QWidget* parent)
    : QWidget(parent), mismatch_(mismatch)
{
    setObjectName(QStringLiteral("versionMismatchScreen"));
    setProperty("role", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground, true);

    auto* outer = new QVBoxLayout(this);
    auto* card = new QFrame(this);
    card->setProperty("role", QStringLiteral("card"));
    card->setFixedWidth(480);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    auto* icon = new QLabel(card);
    icon->setPixmap(MaterialIcons::pixmap(MaterialIcons::systemUpdate, AppTheme::current().colors.warningDark, 48,
                                          devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Update Required"), card);
    title->setProperty("textStyle", QStringLiteral("headlineSmall"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* message = new QLabel(mismatch_.message(), card);
    message->setObjectName(QStringLiteral("mismatchMessage"));
    message->setProperty("textStyle", QStringLiteral("bodyLarge"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

}  // namespace orvo
