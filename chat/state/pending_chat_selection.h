// The chat a screen asked the two-pane layout to open: the new-chat screen
// stores {"chatId", "contactName", "contactId"} and closes; the layout opens
// that chat and sets it back to none. Kept by the view-state container; UI
// thread.
#pragma once

#include <QObject>
#include <QVariantMap>

#include <optional>

namespace orvo::chat {

class PendingChatSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const std::optional<QVariantMap>& value() const { return value_; }
    void set(std::optional<QVariantMap> selection)
    {
        if (selection == value_) return;
        value_ = std::move(selection);
        emit changed();
    }

signals:
    void changed();

private:
    std::optional<QVariantMap> value_;
};

}  // namespace orvo::chat
