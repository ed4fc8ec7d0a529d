// The media bubbles' services over the running chat session: the session's
// upload and download managers, its media sender for a resend under the same
// id, its set of view-once messages already reported, and its store for the
// local deletion of a consumed one. UI thread.
#pragma once

#include "app/features/chat/pages/media_bubble_services.h"

#include <memory>

namespace orvo::chat {
class ChatSession;
}

namespace orvo {

class SessionMediaBubbleServices final : public MediaBubbleServices {
public:
    explicit SessionMediaBubbleServices(std::shared_ptr<chat::ChatSession> session);

    void cancelUpload(const QString& messageId) override;
    void cancelDownload(const QString& messageId) override;
    void retryDownload(const QString& messageId) override;
    void resendMedia(const QString& messageId) override;
    [[nodiscard]] bool claimViewOnceReport(const QString& messageId) override;
    void consumeViewOnce(const QString& messageId) override;

private:
    std::shared_ptr<chat::ChatSession> session_;
};

}  // namespace orvo
