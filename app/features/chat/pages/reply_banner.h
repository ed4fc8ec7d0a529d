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
    // The preview as the program's language shows it: the kind's label of a
    // quoted medium is stored in English (the other side gets it as it is).
    [[nodiscard]] static QString shownPreview(const QString& preview, const QString& messageType);

signals:
    void cancelled();

private:
    QLabel* thumbnail_;
    QLabel* sender_;
    QLabel* preview_;
};

}  // namespace orvo
