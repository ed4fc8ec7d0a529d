// The Apps page's two dialogs: a module's main functions, and the question
// asked before a module is switched off. Both open window-modal over their
// parent and delete themselves when closed. UI thread.
#pragma once

#include "app/pages/apps_page_model.h"

#include <QString>

#include <functional>

class QColor;
class QLabel;
class QWidget;

namespace orvo {

class AppLocalizations;

// The look the Apps page shares with its dialogs.
namespace apps_look {
[[nodiscard]] QColor withAlpha(QColor color, double alpha);
[[nodiscard]] const AppLocalizations& texts();
// The module's glyph on a rounded square tinted in its accent.
QLabel* iconSquare(char16_t icon, const QColor& accent, QWidget* parent);
}  // namespace apps_look

class AppsPageDialogs {
public:
    // Header tinted in the module's accent, "Main Functions" and the bulleted list, one Close button.
    static void showFunctions(QWidget* parent, const AppModuleInfo& info);
    // "Disable <name>?": `answer` gets true only for Disable; Cancel or closing answers false.
    static void confirmDisable(QWidget* parent, const QString& name, std::function<void(bool)> answer);
};

}  // namespace orvo
