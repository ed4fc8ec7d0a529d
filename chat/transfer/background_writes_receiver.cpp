#include "chat/transfer/background_writes_receiver.h"

#include "chat/database/chat_database.h"

namespace orvo::chat {

BackgroundWritesReceiver::BackgroundWritesReceiver(ChatDatabase& database, QObject* parent)
    : QObject(parent), database_(database)
{
    WorkerPorts::registerPort(QString::fromLatin1(WorkerPorts::kBgWritesMain), this,
                              [this](const PortMessage& message) { handle(message); });
}

BackgroundWritesReceiver::~BackgroundWritesReceiver()
{
    WorkerPorts::removePort(QString::fromLatin1(WorkerPorts::kBgWritesMain), this);
}

void BackgroundWritesReceiver::handle(const PortMessage& message)
{
    static const QStringList rowEvents = {QStringLiteral("download_update"), QStringLiteral("upload_update"),
                                          QStringLiteral("inserted")};
    // A repeated or late post only costs one more read of the live queries.
    if (rowEvents.contains(message.value(QStringLiteral("event")))) database_.notifyTablesChanged();
}

}  // namespace orvo::chat
