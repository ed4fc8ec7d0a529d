// Shows what the home frame's update check asks for inside one view's
// window: the update card (its "Install Now" starts the install), the
// snackbars, and the dialog that cannot be dismissed while the installer is
// checked. The home frame makes one with its controller; nothing is shown
// once the view is gone. UI thread; a child of the view.
#pragma once

#include "app/pages/install_wait_dialog.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace orvo {

class UpdateCheckController;

class UpdatePresenter : public QObject {
    Q_OBJECT
public:
    static constexpr char kPreparingInstall[] = "Preparing to install update...";
    static constexpr char kPreparingInstallArabic[] = "جاري التحضير لتثبيت التحديث...";

    UpdatePresenter(UpdateCheckController* controller, QWidget* view);

private:
    void showCard();

    QPointer<UpdateCheckController> controller_;
    QWidget* view_;
    InstallWait install_;
};

}  // namespace orvo
