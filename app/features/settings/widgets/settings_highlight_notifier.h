// The one channel through which the settings hub makes a section flash: it
// holds the title of the section to highlight and tells every card of every
// page when that changes. Each highlight clears itself 2 s later; a clearing
// scheduled by an earlier call also clears a title set since. Owned by the
// hub; UI thread.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orvo {

class SettingsTimeline;

class SettingsHighlightNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int kClearAfterMs = 2000;

    explicit SettingsHighlightNotifier(SettingsTimeline* timeline = nullptr, QObject* parent = nullptr);

    [[nodiscard]] const std::optional<QString>& highlightedSection() const { return section_; }
    // Sets the title and notifies, also when it already held it.
    void highlightSection(const QString& title);

    [[nodiscard]] SettingsTimeline& timeline() const { return *timeline_; }

signals:
    void changed();

private:
    SettingsTimeline* timeline_;
    std::optional<QString> section_;
};

}  // namespace orvo
