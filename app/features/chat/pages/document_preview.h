// The confirmation page between picking a document and sending it: a large
// tile in the kind's colour with its icon, the file's name, its kind and
// size, the folder it comes from, and "Send Document". It reads no file.
// Sending closes the page and then hands path, name and MIME type to
// `onSend`; the back arrow sends nothing. UI thread.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace orvo {

class DocumentPreviewScreen : public QDialog {
    Q_OBJECT
public:
    using Send = std::function<void(const QString& path, const QString& fileName, const QString& mimeType)>;

    DocumentPreviewScreen(QString filePath, QString fileName, QString mimeType, qint64 fileSize, Send onSend,
                          QWidget* parent = nullptr);

    // The line under the name: kind label, " • ", size text.
    [[nodiscard]] QString detailText() const;
    [[nodiscard]] QColor tileColor() const;
    [[nodiscard]] char16_t tileIcon() const;
    void sendDocument();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildBody();
    void elide();

    QString filePath_;
    QString fileName_;
    QString mimeType_;
    qint64 fileSize_ = 0;
    Send onSend_;
    bool sent_ = false;
    QLabel* name_ = nullptr;
    QLabel* folder_ = nullptr;
};

}  // namespace orvo
