// The assistant's ways in on every main window: the header search
// look-alike or the floating button by the window's width, and Ctrl+K (or
// Meta+K) opening the overlay; the navigator its answers open pages with;
// and its start page as the app home's route. UI thread.
#pragma once

class QWidget;

namespace orvo {

class FeatureManager;
class POSHomePage;
class SplitViewService;
class ZibboNavigator;
class ZibboService;

// What the assistant's start page answers with and asks about, and the split
// view its ways in on a main window follow.
struct AssistantPorts {
    ZibboService& service;
    FeatureManager& features;  // whether a module is switched on
    SplitViewService& splitView;
};

// Registers the assistant's start page and keeps the ports for the main
// windows' ways in. Called once at start-up.
void registerAssistantScreens(const AssistantPorts& ports);

// The program's navigator for the assistant's answers: main-window pages go
// through the newest main window's controller, routes are pushed as pages.
[[nodiscard]] ZibboNavigator& assistantNavigator();

// Puts the assistant's ways in on one main window as it is built, opening
// the overlay over `service` (which outlives the window); the main window's
// frame hook, bound to the service.
void attachAssistant(ZibboService& service, POSHomePage* frame, QWidget* header, QWidget* pageArea);

}  // namespace orvo
