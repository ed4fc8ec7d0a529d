/*
 * Sets up only the profile view and its click signal; scroll_, entries_ and bottom_ are still null
 * afterwards, for the deriving sidebar to fill.
 */
#include "app/pages/home_navigation_column.h"

#include "app/pages/home_profile_button.h"
#include "app/widgets/notification_card.h"

namespace orvo {

HomeNavigationColumn::HomeNavigationColumn(HomeController* home, const QString& username, const QString& version,
                                           QWidget* parent)
    : QWidget(parent),
      home_(home),
      version_(version),
      profile_(new HomeProfileButton(username, HomeProfileButton::Look::sidebar, this))
{
    profile_->setFixedHeight(60);
    // Notices stand beside the column, leaving its status buttons in sight.
    NotificationCard::keepClearOf(this);
    // The signal carries the button itself as the menu's anchor; with the column as context, the
    // connection ends when either is destroyed.
    connect(profile_, &HomeProfileButton::clicked, this, [this] { emit profileMenuRequested(profile_); });
}

}  // namespace orvo

#include "moc_home_navigation_column.cpp"
