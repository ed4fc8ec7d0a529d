// The transfer callbacks of task group "default", registered once at program
// start, before anything else of the chat runs: the process's transfer queue
// hands every status and progress update to them, and they pass it on to the
// upload manager of the signed-in session attached at that moment. While none
// is (before the first sign-in, between two sessions) an update is logged and
// dropped; the next manager's start finds the rows of such uploads. Thread-safe;
// the callbacks run on the transfer thread.
#pragma once

#include "chat/transfer/transfer_queue.h"

namespace orvo::chat {

class TransferCallbacks {
public:
    // At program start: makes the process's transfer queue (ended when the
    // application object goes) and registers the two callbacks on it.
    static void registerAtProgramStart();
    // The process's queue; null before registerAtProgramStart.
    [[nodiscard]] static TransferQueue* processQueue();

    // Whether `queue` is the process's queue, whose updates come through here.
    [[nodiscard]] static bool isRegisteredWith(const TransferQueue& queue);
    // The handlers the callbacks pass updates to, replacing any earlier owner's.
    static void attach(const void* owner, TransferQueue::StatusCallback onStatus,
                       TransferQueue::ProgressCallback onProgress);
    // Only the owner attached now lets go.
    static void detach(const void* owner);
    // The handlers of download tasks' updates, ahead of the general ones.
    static void attachDownloads(const void* owner, TransferQueue::StatusCallback onStatus,
                                TransferQueue::ProgressCallback onProgress);
    static void detachDownloads(const void* owner);
};

void orvoChatTaskStatusCallback(const TaskStatusUpdate& update);
void orvoChatTaskProgressCallback(const TaskProgressUpdate& update);

}  // namespace orvo::chat
