// The "ui-gallery" screenshot: every widget of the toolkit on one screen, over the demo arena.
#pragma once

namespace td {

class World;

void RegisterUIGalleryScenario();
void BuildUIGallery(World& world);

}  // namespace td
