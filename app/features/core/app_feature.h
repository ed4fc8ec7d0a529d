// The contract of one switchable business module: its stable id, the switch
// value held in memory, and the operations that read and store it. Modules
// live on the UI thread; FeatureManager owns the registered ones for the life
// of the process, pages may also make a short-lived one for a one-off read.
#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

namespace orvo {

class AppFeature {
public:
    explicit AppFeature(bool startValue) : startValue_(startValue), isEnabled_(startValue) {}
    virtual ~AppFeature() = default;
    AppFeature(const AppFeature&) = delete;
    AppFeature& operator=(const AppFeature&) = delete;

    // The module's id, also the `feature_name` of its stored row.
    [[nodiscard]] virtual QString featureId() const = 0;
    // English name for log lines.
    [[nodiscard]] virtual QString displayName() const = 0;
    [[nodiscard]] bool isEnabled() const { return isEnabled_; }

    // Reads the stored value into isEnabled; never throws.
    virtual void initialize() = 0;
    // Stores "on" and does the module's extra work. `databaseName` is the signed-in
    // account's remote database, if any. The future fails with the error when the
    // switch failed; most modules finish before returning, some run remote or long
    // work on a worker and finish on the UI thread.
    [[nodiscard]] virtual QFuture<void> enable(const std::optional<QString>& databaseName) = 0;
    // Stores "off"; throws when the switch failed (isEnabled then keeps its value).
    virtual void disable() = 0;
    // Re-reads isEnabled from the stored row; never throws. Nothing to do for a
    // module that stores nothing.
    virtual void refreshState() {}

    // Back to the start value: memory of another user's file must not carry over.
    void resetState() { isEnabled_ = startValue_; }
    [[nodiscard]] bool startValue() const { return startValue_; }

protected:
    void setEnabled(bool value) { isEnabled_ = value; }
    // The open user file's owner, to notice a user switch while work ran elsewhere.
    [[nodiscard]] static std::optional<QString> currentUser();
    // Throws when another user's file was opened since `user` was taken.
    static void requireSameUser(const std::optional<QString>& user);
    // A finished future: done, or failed with `error`.
    [[nodiscard]] static QFuture<void> finished(std::exception_ptr error = nullptr);
    // Continuations back on the UI thread are bound to this object, so none runs
    // after the module is gone.
    [[nodiscard]] QObject* context() { return &context_; }

private:
    const bool startValue_;
    bool isEnabled_;
    QObject context_;
};

}  // namespace orvo
