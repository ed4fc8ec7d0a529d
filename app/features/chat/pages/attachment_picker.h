// The composer's attachment side: the attach sheet (Gallery, Camera,
// Document), the gallery sheet (All, Images, Videos), picking through Qt's
// own file dialog (never the desktop's, so a test or a typed path can drive
// it) with the size limits, the camera dialog, and the hand-over of what was
// picked to the media or document preview and from there to the send
// actions. Dialogs and messages show only while the composer is shown; a
// picked file is only ever read. UI thread; owned by the screen.
#pragma once

#include "app/features/chat/models/attachment_rules.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QFileDialog;
class QWidget;

namespace orvo {

class DocumentPreviewScreen;
class MediaPreviewScreen;

struct AttachmentSends {
    std::function<void(const QString& path, const std::optional<QString>& caption, bool viewOnce)> onSendImage;
    std::function<void(const QString& path, const std::optional<QString>& caption, bool viewOnce)> onSendVideo;
    std::function<void(const QString& path, const QString& fileName, const QString& mimeType)> onSendDocument;
};

class AttachmentPicker : public QObject {
    Q_OBJECT
public:
    using Picked = std::optional<std::vector<MediaPreviewItem>>;

    AttachmentPicker(QWidget* composer, AttachmentSends sends, QObject* parent = nullptr);

    // Whether a video input is there to take photos and clips with.
    [[nodiscard]] static bool canCapture();
    // "*.jpg *.JPG ..." for the dialog (its filter is case-sensitive here).
    [[nodiscard]] static QString nameFilter(const QString& label, const QStringList& extensions);

    void showAttachmentOptions();
    void showGalleryOptions();
    void pickMediaFromGallery(const QStringList& extensions, std::function<void(Picked)> done);
    void navigateToMediaPreview(std::vector<MediaPreviewItem> items);
    void showCameraScreen();
    void pickDocument();
    void navigateToDocumentPreview(const QString& path, const QString& fileName, const QString& mimeType, qint64 size);
    // Each item through its send, the caption with the first only.
    void sendItems(const std::vector<MediaPreviewItem>& items, const std::optional<QString>& caption, bool viewOnce) const;

signals:
    // What opened (tests drive them; the Xvfb fixture types into the dialog).
    void sheetOpened(QDialog* sheet);
    void fileDialogOpened(QFileDialog* dialog);
    void mediaPreviewOpened(orvo::MediaPreviewScreen* screen);
    void documentPreviewOpened(orvo::DocumentPreviewScreen* screen);
    void cameraDialogOpened(QDialog* dialog);
    // Photo or Video chosen: the capture dialog over the camera.
    void cameraCaptureOpened(QDialog* dialog);
    void documentTooLargeShown(QDialog* dialog);

private:
    [[nodiscard]] bool composerShown() const;
    [[nodiscard]] QWidget* host() const;
    // The conversation the sheets belong to: the widget that owns the picker
    // (the chat screen), else the composer.
    [[nodiscard]] QWidget* pane() const;
    void placeSheet(QDialog* sheet) const;
    QFileDialog* openFileDialog(const QString& title, bool many, const QString& filter);
    void openCameraCapture(bool video);

    QPointer<QWidget> composer_;
    AttachmentSends sends_;
};

}  // namespace orvo
