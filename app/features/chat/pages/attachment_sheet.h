// The composer's small sheets: one row of evenly spaced tiles (a rounded
// square in the primary container colour with its icon, the label under it)
// and an optional title, at most 320 pixels wide; a tile closes the sheet
// and then runs its action. Also the "Camera" dialog, whose capture buttons
// are off where no camera can be used. UI thread; deletes itself when closed.
#pragma once

#include <QDialog>
#include <QPainterPath>

#include <functional>
#include <vector>

namespace orvo {

struct AttachmentOption {
    QString name;  // object name of the tile
    char16_t icon = 0;
    QString label;
    std::function<void()> onTap;
};

class AttachmentSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 320;
    static constexpr char16_t photoLibrary = 0xe413;
    static constexpr char16_t camera = 0xe412;
    static constexpr char16_t attachFile = 0xe226;
    static constexpr char16_t image = 0xe3f4;
    static constexpr char16_t videocam = 0xe04b;
    static constexpr char noCamera[] = "No camera available on this device.";

    AttachmentSheet(const QString& title, std::vector<AttachmentOption> options, QWidget* parent);

    // Runs a tile as a tap does (tests).
    void tap(const QString& name);

    // "Camera": Cancel, then Photo and Video, enabled only when `canCapture`
    // (drawn at half opacity otherwise).
    [[nodiscard]] static QDialog* cameraDialog(bool canCapture, std::function<void()> onPhoto,
                                               std::function<void()> onVideo, QWidget* parent);

    // Its top and side edges, drawn: over a white conversation the sheet
    // would have no edge at all.
    [[nodiscard]] static QColor edgeColor();

    // Its two upper corners, as every bottom sheet's.
    static constexpr int topRadius = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] static QPainterPath outline(const QRectF& r);

    std::vector<AttachmentOption> options_;
};

}  // namespace orvo
