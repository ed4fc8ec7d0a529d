// The floor plan's look: its purple and rose, the pills and round buttons
// of its bars, and the glyphs they draw from the icon font. UI thread.
#pragma once

#include <QColor>
#include <QString>

class QToolButton;
class QWidget;

namespace orvo::floor_plan_look {

inline const QColor kPlanPrimary{0x67, 0x50, 0xA4};
inline const QColor kPlanTertiary{0x7D, 0x52, 0x60};

// Glyphs of the plan's buttons, drawn from the icon font (typed signs such
// as "+" and "✎" came out as small text in the button's font).
inline constexpr char16_t kPlanAddGlyph = 0xe145;
inline constexpr char16_t kPlanEditGlyph = 0xe3c9;
inline constexpr char16_t kPlanCheckGlyph = 0xe5ca;
inline constexpr char16_t kPlanGridGlyph = 0xe9b0;
inline constexpr char16_t kPlanOpenGlyph = 0xe89e;

// The plan's purple for a glyph on its own tint: lightened on a dark page,
// where the purple itself hardly stands out.
[[nodiscard]] QColor planInk();
// `color` at `alpha` as a style sheet's rgba().
[[nodiscard]] QString rgba(QColor color, double alpha);
// A floor's or section's name held in its own direction on an Arabic pill.
[[nodiscard]] QString nameOnPill(const QString& name);
[[nodiscard]] QToolButton* planButton(const QString& text, const QString& tip, const QString& name,
                                      QWidget* parent = nullptr);
// Gives `button` a drawn glyph, before its words when it has any.
void setPlanGlyph(QToolButton* button, char16_t glyph, const QColor& color, int size);
// A pill or chip: a flat button whose look says whether it is chosen.
[[nodiscard]] QToolButton* planPill(const QString& text, bool selected, const QColor& color, int radius,
                                    const QString& name);

}  // namespace orvo::floor_plan_look
