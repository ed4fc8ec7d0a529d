// Contact screens for page tests of the features that open them (the school,
// the people module), which link no contact screens: each is a bare widget
// named after what it stands in for, holding what it was asked with, and
// leaves as the real one does when `leave` is called on it. The program binds
// the contacts feature's own screens.
#pragma once

#include "app/features/shared_contacts/widgets/contact_screens.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvo::test {

// The stand-in's way out: what the real screen does when left.
class StandInContactScreen : public QWidget {
public:
    StandInContactScreen(const QString& name, std::function<void()> leave, QWidget* parent)
        : QWidget(parent), leave_(std::move(leave))
    {
        setObjectName(name);
    }
    void leave() const
    {
        if (leave_) leave_();
    }

private:
    std::function<void()> leave_;
};

[[nodiscard]] inline QWidget* standInContactDetails(AppDatabase&, ContactDetailsRequest request, QWidget* parent)
{
    auto* screen = new StandInContactScreen(QStringLiteral("contactDetailsStandIn"), std::move(request.onClose), parent);
    screen->setProperty("contactId", request.contact.id.value_or(QString()));
    screen->setProperty("isEmbedded", request.isEmbedded);
    return screen;
}

[[nodiscard]] inline QWidget* standInNewContact(AppDatabase&, std::function<void(std::optional<Contact>)> onClose,
                                               QWidget* parent)
{
    return new StandInContactScreen(QStringLiteral("newContactStandIn"),
                                    [onClose = std::move(onClose)] { onClose(std::nullopt); }, parent);
}

}  // namespace orvo::test
