// The English labels the people pages show for stored status and type texts.
// Any thread.
#pragma once

#include <QLatin1String>
#include <QString>

#include <initializer_list>

namespace orvo::hr_labels {

// One stored text and its label.
struct Label {
    const char* stored;
    const char* shown;
};

// The label of `text` among `labels`, or `fallback` when none is stored so.
[[nodiscard]] inline QString labelOf(const QString& text, std::initializer_list<Label> labels, const QString& fallback)
{
    for (const Label& label : labels)
        if (text == QLatin1String(label.stored)) return QString::fromUtf8(label.shown);
    return fallback;
}

}  // namespace orvo::hr_labels
