/*
 * Saves before quitting, and still quits when there is no preferences service.
 */
#include "ui/quit_panel.h"

#include "engine/app/application.h"
#include "platform/services.h"

namespace td {

void QuitPanel::ButtonYes() {
    if (auto* prefs = platform::Services::Current().preferences.get()) prefs->Save();
    Application::Quit(0);
}

}  // namespace td
