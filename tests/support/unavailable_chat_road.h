// A chat road for page tests that have no backend client: the session cannot
// be secured, which is the unexpected-error path ("Unexpected error: ..."),
// answered at once. The program always has its own road.
#pragma once

#include "app/features/contacts/services/contact_chat_road.h"

#include <memory>

namespace orvo::test {

class UnavailableChatRoad : public ContactChatRoad {
public:
    void start(const QString&, std::function<void(ContactChatResult)> done) override
    {
        ++started;
        ContactChatResult result;
        result.message = QStringLiteral("Unexpected error: the messaging backend client is not available");
        done(std::move(result));
    }

    [[nodiscard]] static std::shared_ptr<UnavailableChatRoad> make() { return std::make_shared<UnavailableChatRoad>(); }

    int started = 0;
};

}  // namespace orvo::test
