// The small round button that shows the home frame's update check: a tinted
// circle with the state's icon and tooltip, a progress ring while the
// installer downloads, hidden while no check has produced a state. The ready
// state's click shows the update card again; after a failed download or
// install the click checks again. The navigation rail and the drawer place it.
// UI thread; owned by the view that places it; the controller outlives it.
#pragma once

#include "app/services/update/update_check_controller.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>

namespace orvo {

class UpdateStatusButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 36;
    static constexpr int kRingSize = 40;
    static constexpr int kIconSize = 18;

    // What the button shows for the controller's state.
    struct Look {
        QString tooltip;
        QColor color;
        char16_t icon = 0;
        bool clickable = false;
        bool ring = false;  // the download's progress ring
    };
    [[nodiscard]] static Look lookFor(UpdateCheckController::State state, double downloadProgress);

    explicit UpdateStatusButton(UpdateCheckController* controller, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {kRingSize, kRingSize}; }
    [[nodiscard]] const Look& look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void onClicked();

    QPointer<UpdateCheckController> controller_;
    Look look_;
};

}  // namespace orvo
