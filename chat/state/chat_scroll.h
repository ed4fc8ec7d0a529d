// Scrolling of one mounted message list (key "mount_<session>"): whether the
// newest message (item 0) is on screen, and scrolling back to it. Lives on the
// UI thread while a message list of its key is mounted; registers itself with
// the provider bookkeeping for that time.
#pragma once

#include <QAbstractItemView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QPropertyAnimation;

namespace orvo::chat {

class ProviderMemoryManager;

class ChatScroll : public QObject {
    Q_OBJECT
public:
    static constexpr int animationMs = 300;

    explicit ChatScroll(QString chatKey, ProviderMemoryManager& bookkeeping, QObject* parent = nullptr);
    ~ChatScroll() override;

    [[nodiscard]] const QString& chatKey() const { return chatKey_; }
    [[nodiscard]] bool isNewestVisible() const { return newestVisible_; }
    // The list this scroll drives; none until the list is laid out.
    void attach(QAbstractItemView* view);
    // The item indexes on screen now; an empty report changes nothing.
    void updateVisibleIndexes(const QList<int>& indexes);
    // To item 0, over 300 ms when animated; nothing before a list is attached.
    void scrollToBottom(bool animated);

signals:
    void newestVisibleChanged(bool visible);

private:
    QString chatKey_;
    ProviderMemoryManager& bookkeeping_;
    QPointer<QAbstractItemView> view_;
    QPointer<QPropertyAnimation> animation_;
    bool newestVisible_ = true;
};

}  // namespace orvo::chat
