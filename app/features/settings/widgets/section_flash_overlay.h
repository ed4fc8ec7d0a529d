// The flash laid over a section card that another page draws itself (a
// frame with a "highlightId" property): the same SectionFlash as a
// HighlightableSettingsCard, painted over the frame as an accent edge on the
// leading side and the sweeping band. Takes no pointer input. UI thread;
// a child of the frame it covers.
#pragma once

#include <QWidget>

namespace orvo {

class SectionFlash;
class SettingsHighlightNotifier;

class SectionFlashOverlay : public QWidget {
    Q_OBJECT
public:
    SectionFlashOverlay(QWidget* frame, const QString& title, SettingsHighlightNotifier* notifier);

    [[nodiscard]] SectionFlash* flash() const { return flash_; }

    // An overlay on every child of `page` that carries a "highlightId"; the overlays made.
    static QList<SectionFlashOverlay*> attachAll(QWidget* page, SettingsHighlightNotifier* notifier);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SectionFlash* flash_;
};

}  // namespace orvo
