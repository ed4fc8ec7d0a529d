// The clashes a push met (a barcode, name, phone or user name the server
// holds for another row) that wait for the user's choice. The sync worker
// never waits on the user: it asks the desk, which hands back the choice the
// user already made for that clash (once), or sets the row aside, named in
// the run's refusals, and says whether the question is new so it is shown.
// The other rows and tables go on; the next run applies the choice.
// The questions and choices are the signed-in user's: a session's beginning
// clears them, so one user's answer is never applied to the next user's rows.
// One for the process; any thread.
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvo {

class SyncClashDesk {
public:
    struct Asked {
        std::optional<QVariantMap> choice;  // the user's, to apply now
        bool showQuestion = false;          // new: the UI should ask it
        QString key;
    };

    [[nodiscard]] static SyncClashDesk& instance();

    // Worker: the choice made for this clash, else the row set aside.
    [[nodiscard]] Asked ask(const QString& kind, const QVariantMap& info);
    // UI: the user's choice for clash `key`; none to decide later (the next
    // run asks again).
    void choose(const QString& key, std::optional<QVariantMap> choice);
    // Whether the clash `key` is being asked (its question is shown).
    [[nodiscard]] bool isAsking(const QString& key) const;
    void clear();

    // One clash: the kind, the local row and what it clashes with.
    [[nodiscard]] static QString keyOf(const QString& kind, const QVariantMap& info);

private:
    SyncClashDesk();
};

}  // namespace orvo
