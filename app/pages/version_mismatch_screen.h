// Shown instead of every other screen when the account requires a newer
// program version: explains the mismatch. The download and install of the
// update attach to this screen later. UI thread.
#pragma once

#include "app/core/version_mismatch_exception.h"

#include <QWidget>

namespace orvo {

class AuthProvider;

class VersionMismatchScreen : public QWidget {
    Q_OBJECT
public:
    VersionMismatchScreen(const VersionMismatchException& mismatch, AuthProvider* authProvider,
                          QWidget* parent = nullptr);

    [[nodiscard]] const VersionMismatchException& mismatch() const { return mismatch_; }

private:
    VersionMismatchException mismatch_;
};

}  // namespace orvo
