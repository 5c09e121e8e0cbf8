// The gift view (box slots, opening area, buy buttons), the reveal overlay with its box models
// and card template, the shop view, their sprites, and the "gift" and "reveal" screenshots.
#pragma once

namespace td {

class World;
class Transform;
class MenuPanel;
class MenuGiftView;

// "card_001" … "card_009" (each car drawn from its model in data/cars.json, in its colours) and
// the box parts the reveal animates. Throws DataError on a bad cars file.
void RegisterTreasureSprites();

// The gift view's widgets under `view` (a strip view, origin at its centre) and the reveal overlay
// under `overlay` (a full-screen parent above the strip). `menu` shows the toasts (may be null).
MenuGiftView& BuildGiftView(Transform& view, Transform& overlay, MenuPanel* menu);

// The shop view: the same three boxes, prices and buy handlers as the gift view.
void BuildShopView(Transform& view, MenuGiftView& gift);

void RegisterGiftScenarios();

}  // namespace td
