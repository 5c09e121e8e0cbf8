// The settings screens' widget trees: the menu's settings view (view 4 of the strip), the
// stand-alone settings panel, and the gear on the battle view that opens it.
#pragma once

namespace td {

class World;
class Transform;
class MenuPanel;
class SettingPanel;
struct SettingLinks;

// Fills `view` with the switches and links and wires them to the menu.
void BuildSettingView(World& world, Transform& view, MenuPanel& menu, const SettingLinks& links);
// The panel under `canvas`, switched off; its close button shows `menu` again.
SettingPanel& BuildSettingPanel(World& world, Transform& canvas, MenuPanel* menu, const SettingLinks& links);
// All of it for a built menu: the view in panelViews[4], the panel, and the gear on
// panelViews[2]. Reads the links from settings.json (a bad link throws DataError).
SettingPanel& BuildSettings(World& world, Transform& canvas, MenuPanel& menu);

// The "settings" screenshot: the settings panel over the menu, sound switched off.
void RegisterSettingScenario();

}  // namespace td
