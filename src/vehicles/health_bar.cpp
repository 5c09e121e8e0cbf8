/*
 * InitPlayer ties the bar to one car and builds its ticks and flag, while Update only copies the
 * car's position, so a later change of healthMax reaches the ticks only through another
 * InitPlayer.
 */
#include "vehicles/health_bar.h"

#include <span>

#include "engine/core/random.h"
#include "engine/ui/ui.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"

namespace td {

void HealthBar::InitPlayer(CarHealth* car) {
    player = car;
    if (!car) return;
    transform().SetPosition(car->transform().position() + gap);

    // Both limits are exclusive: a healthMax of 500 gets 3 ticks, 1000 gets 5 and anything above
    // 1000 gets 7.
    std::span<const float> ticks = gap500;
    if (car->healthMax > 1000.f)
        ticks = gap2000;
    else if (car->healthMax > 500.f)
        ticks = gap1000;

    if (foreGroundAnchor) {
        while (foreGroundAnchor->childCount() > 0) {
            GameObject& old = foreGroundAnchor->GetChild(0)->gameObject();
            // Detaching takes the tick out of childCount, which the loop waits on.
            old.transform().SetParent(nullptr);
            DestroyImmediate(&old);
        }
        if (foreGroundObj)
            for (float x : ticks) {
                GameObject* tick = Instantiate(*foreGroundObj, Vector3(x, 0.f, 0.f), kQuatIdentity, foreGroundAnchor);
                if (!tick) continue;
                // The offsets count from the anchor, so they are set as a local position.
                tick->transform().SetLocalPosition({x, 0.f, 0.f});
                tick->transform().SetLocalScale(kVec3One);
            }
    }

    if (flagImage) {
        const bool isAI = car->GetController() && car->GetController()->isAI;
        flagImage->gameObject().SetActive(isAI && !flagSprites.empty());
        if (isAI && !flagSprites.empty())
            flagImage->SetSprite(flagSprites[size_t(Random::Range(0, int(flagSprites.size())))]);
    }
}

void HealthBar::Update() {
    if (CarHealth* car = player.get()) transform().SetPosition(car->transform().position() + gap);
}

}  // namespace td
