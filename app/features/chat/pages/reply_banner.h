// The banner above the composer naming the message being replied to: an
// accent bar, a thumbnail of a local picture or video, the sender's name and
// two lines of the text, and a close button. UI thread.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace orvo {

class ReplyBanner : public QWidget {
    Q_OBJECT
public:
    explicit ReplyBanner(QWidget* parent = nullptr);

    void show(const std::optional<QString>& previewText, const std::optional<QString>& senderName,
              const std::optional<QString>& mediaPath, const QString& messageType);
    [[nodiscard]] QString senderText() const;
    [[nodiscard]] QString previewText() const;
    [[nodiscard]] bool hasThumbnail() const;

signals:
    void cancelled();

private:
    QLabel* thumbnail_;
    QLabel* sender_;
    QLabel* preview_;
};

}  // namespace orvo
