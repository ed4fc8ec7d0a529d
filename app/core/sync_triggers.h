// The one way a write asks for a sync: the data layer reports every commit of
// a business file, on whichever connection and thread it was made, with the
// tables it touched; the sync orchestrator, bound here at start-up, asks for
// a run within seconds when the signed-in file's synced tables are among
// them. Writers call nothing themselves, so no write can forget to ask.
// The binding is process-wide and may be read from any thread.
#pragma once

#include <QSet>
#include <QString>

namespace orvo {

class SyncTriggers {
public:
    virtual ~SyncTriggers() = default;

    // A commit of the business file at `file` touched `tables`. Called on the
    // committing thread, right after the commit; never for a rollback.
    virtual void writeCommitted(const QString& file, const QSet<QString>& tables) = 0;

    // Hands a commit to the bound instance; nothing when none is bound. A
    // failure there is logged and never reaches the writer: its write stands.
    static void report(const QString& file, const QSet<QString>& tables);
    // Binds `instance` for the process (null: none). Returns the one bound before.
    static SyncTriggers* bind(SyncTriggers* instance);
    [[nodiscard]] static SyncTriggers* bound();

    // Binds `instance` for its own lifetime and restores the one before (tests, benchmarks).
    class Scope {
    public:
        explicit Scope(SyncTriggers* instance) : before_(bind(instance)) {}
        ~Scope() { bind(before_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SyncTriggers* before_;
    };
};

}  // namespace orvo
