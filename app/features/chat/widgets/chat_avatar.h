// A person's round avatar: the picture from the avatar cache, decoded at
// three times its size on a worker, or the coloured initial while there is
// none, while it loads and when it fails. A picture that cannot be decoded
// is fetched again once per view and user, never in a loop. UI thread.
#pragma once

#include <QFuture>
#include <QImage>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvo {

class ChatAvatar : public QWidget {
    Q_OBJECT
public:
    // The cached picture's path (refetch: the damaged copy dropped and
    // downloaded again); none when the user has no picture.
    using Source = std::function<QFuture<std::optional<QString>>(const QString& userId, bool refetch)>;

    explicit ChatAvatar(double radius, QWidget* parent = nullptr);

    void setSource(Source source) { source_ = std::move(source); }
    // A new user or stamp loads again; a new name only repaints.
    void setUser(const QString& userId, const QString& username, const QString& refreshStamp = {});
    [[nodiscard]] bool showsPicture() const { return !picture_.isNull(); }
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] int recoveries() const { return int(recovered_.size()); }

    QSize sizeHint() const override;

signals:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load(bool refetch);
    void decode(const QString& path, bool afterRefetch);

    double radius_;
    QString userId_, username_, stamp_;
    Source source_;
    QImage picture_;
    bool loading_ = false;
    int generation_ = 0;
    QSet<QString> recovered_;
};

}  // namespace orvo
