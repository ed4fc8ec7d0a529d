// What the home page's two sidebars (the rail and the drawer) share: the home
// controller, the profile view at the top (a click on it asks for the profile
// menu), the scrolling list of entries, the version text at the bottom and
// the keys listed. UI thread; owned by the home page.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace orvo {

class HomeController;
class HomeProfileButton;

class HomeNavigationColumn : public QWidget {
    Q_OBJECT
public:
    // The keys listed, top to bottom.
    [[nodiscard]] QStringList listedKeys() const { return listed_; }
    [[nodiscard]] HomeProfileButton* profileButton() const { return profile_; }

signals:
    void profileMenuRequested(QWidget* anchor);

protected:
    // Makes the profile view (60 pixels tall); the sidebar lays it out.
    HomeNavigationColumn(HomeController* home, const QString& username, const QString& version, QWidget* parent);

    HomeController* home_;
    QString version_;
    HomeProfileButton* profile_;
    QScrollArea* scroll_ = nullptr;
    QWidget* entries_ = nullptr;
    QLabel* bottom_ = nullptr;
    QStringList listed_;
};

}  // namespace orvo
