// Test helpers for the chat in Arabic: switching the active language, every
// text a person can read on a widget tree, and which of them are English
// texts the chat translates.
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

namespace orvo::test {

inline void useLanguage(bool arabic)
{
    const QString code = arabic ? QStringLiteral("ar") : QStringLiteral("en");
    LocaleService::instance().setLocale(code, false);
    AppLocalizations::setActiveLocale(code);
    QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
}

// Every text a user can read on `root`: labels, buttons, fields' hints, tool
// tips, menu entries and window titles.
inline QStringList textsOn(const QWidget& root)
{
    QStringList out;
    auto add = [&out](const QString& t) {
        if (!t.isEmpty()) out << t;
    };
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(&root));
    for (QWidget* w : widgets) {
        add(w->toolTip());
        if (w->isWindow()) add(w->windowTitle());
        if (auto* l = qobject_cast<QLabel*>(w)) add(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
        if (auto* f = qobject_cast<QLineEdit*>(w)) add(f->placeholderText());
        if (auto* f = qobject_cast<QPlainTextEdit*>(w)) add(f->placeholderText());
    }
    for (QAction* a : root.findChildren<QAction*>()) add(a->text());
    return out;
}

// The English texts translated on the chat's screens.
inline const QStringList kEnglishChatTexts{
    // The list, the conversation, the menus and the sheets.
    "Search...", "Search\u2026", "Messages", "Loading conversations...", "Error loading conversations", "Retry",
    "No conversations yet", "Press Refresh or start a chat with the message button", "Refresh", "New chat",
    "New group", "Type a message...", "Message...", "Attach", "Send", "Delete", "Back", "Search messages",
    "Starred messages", "Clear Chat", "Search messages...", "Cancel selection", "Forward",
    "Select a conversation", "Choose a chat from the list to start messaging", "New Chat", "Close",
    "Search users...", "Search for users", "Enter a username to find people to chat with", "No users found",
    "Group name", "Create", "Search users by username", "Type a username to find people.", "No messages yet",
    "Group Chat", "Unknown User", "Just now", "Now", "Today", "Yesterday", "Reply", "Copy", "Star", "Unstar",
    "Info", "Select", "Report", "Delete for me",
    // The info screens and the report dialog.
    "Message info", "Group info", "Contact info", "About", "Details", "Members", "Leave group", "Block", "Unblock",
    "You", "Member", "Admin", "Remove from group", "Sent", "Delivered", "Read", "Cancel", "No members",
    "Per-member receipts are not available for group chats yet.", "Report Message", "Send Report",
    "The content of this message will be shared with our support team for review.",
    "Provide more context about your report...", "Additional details (optional)", "Harassment or bullying",
    "Spam or scam", "Inappropriate content", "Impersonation", "Threats or violence", "Other",
    // The media screens, the camera and the voice notes.
    "Save", "Edit photo", "Done", "Free aspect", "Square crop", "Take photo", "Record video", "Record", "Stop",
    "Starting the camera\u2026", "No camera available on this device.", "Send media", "Add a caption...",
    "View once (on)", "View once (off)", "Remove", "Send 1 item", "Send Document", "Hold to record",
    "Slide to cancel", "Release to cancel", "Waiting for the video to download..."};

inline QStringList leftInEnglish(const QStringList& texts)
{
    QStringList left;
    for (const QString& t : texts)
        if (kEnglishChatTexts.contains(t)) left << t;
    return left;
}

}  // namespace orvo::test
