// The lines the program writes to its console that journeys on the real
// `orvo` wait for: one spelling for every journey, so a changed line in the
// program breaks them all in one place.
#pragma once

#include <QString>

namespace orvo::test {

// The start-up check is over (the login page or its refusal follows).
inline const QString kProgress = QStringLiteral("Start-up check ended");
inline const QString kLoginShown = QStringLiteral("Login page shown");
inline const QString kHomeShown = QStringLiteral("Showing main window");
// Followed by the order's number.
inline const QString kCompleted = QStringLiteral("Order completed: ");
inline const QString kSynced = QStringLiteral("Finished processing sync queue");
inline const QString kOverlayOpened = QStringLiteral("Opening Zibbo search overlay");
inline const QString kOverlayActive = QStringLiteral("Zibbo search overlay active");
// Followed by the answer.
inline const QString kAnswered = QStringLiteral("Assistant answer shown: ");

}  // namespace orvo::test
