// The panels' widget trees, built the way a scene file would hold them: the menu with its five
// views, the match HUD with its kill-feed line template, the result screen.
#pragma once

namespace td {

class World;
class Transform;
class GameManager;
class MenuPanel;
class GamePanel;
class EndPanel;
class PausePanel;
class QuitPanel;

struct PanelRefs {
    MenuPanel* menu = nullptr;
    GamePanel* game = nullptr;
    EndPanel* end = nullptr;
    PausePanel* pause = nullptr;
    QuitPanel* quit = nullptr;
};

// Builds the three panels under `canvas` (a screen canvas root): the menu shown, the HUD and the
// result screen woken and then switched off.
PanelRefs BuildPanels(World& world, Transform& canvas);
// The match manager's panel references.
void WirePanels(GameManager& gm, const PanelRefs& panels);
// Sprite names the panels ask for (level badges, car pictures when nothing else draws them).
void RegisterPanelSprites();
// Screenshot scenarios: the menu, the countdown, a match in progress, the result screen.
void RegisterPanelScenarios();

}  // namespace td
