// Which voice note plays after the one that ended: the open conversation
// screen answers while it is on top. The screen registers its lookup here
// (through its services) and takes it back when it goes; the voice player
// asks this object, bound to it once by the composition. UI thread.
#pragma once

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

namespace orvo {

class NextVoiceProvider {
public:
    using Lookup = std::function<QFuture<std::optional<QString>>(const QString& messageId)>;

    // The lookup of `owner`, replacing an earlier owner's.
    void set(const void* owner, Lookup lookup)
    {
        owner_ = owner;
        lookup_ = std::move(lookup);
    }
    // Only the owner that set the lookup takes it back: a screen closed after
    // another came on top leaves the newer one's.
    void clear(const void* owner)
    {
        if (owner != owner_) return;
        owner_ = nullptr;
        lookup_ = {};
    }
    [[nodiscard]] bool has() const { return static_cast<bool>(lookup_); }
    // None while no screen answers.
    [[nodiscard]] QFuture<std::optional<QString>> next(const QString& messageId) const
    {
        if (!lookup_) return QtFuture::makeReadyFuture(std::optional<QString>{});
        return lookup_(messageId);
    }

private:
    const void* owner_ = nullptr;
    Lookup lookup_;
};

}  // namespace orvo
