// The desktop's notification area as the chat uses it: one notification per
// key (a conversation, a social event), shown again in place when the key is
// shown again, closed by key. Texts are plain; an implementation escapes them
// for whatever its service reads. Lives on the UI thread.
#pragma once

#include <QObject>
#include <QString>

namespace orvo::chat {

struct DesktopNotification {
    QString summary;
    QString body;
    // A local picture file (the sender's cached avatar); empty: the program's icon.
    QString imagePath;
    // The freedesktop category, e.g. "im.received".
    QString category = QStringLiteral("im.received");
    // The text of the action that opens it, where the desktop shows one.
    QString actionText = QStringLiteral("Open");
};

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopNotifier() override = default;

    virtual void show(const QString& key, const DesktopNotification& notification) = 0;
    // Nothing when the key shows nothing.
    virtual void close(const QString& key) = 0;

signals:
    // The user opened the key's notification (clicked it).
    void activated(const QString& key);
    // The key's notification went away (dismissed, expired or closed by us).
    void closed(const QString& key);
};

}  // namespace orvo::chat
