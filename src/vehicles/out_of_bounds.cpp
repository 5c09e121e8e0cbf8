#include "vehicles/out_of_bounds.h"

#include "vehicles/car_health.h"

namespace td {

void OutOfBounds::Update() {
    if (wrecked_ || transform().position().y >= floorY) return;
    CarHealth* health = GetComponent<CarHealth>();
    if (!health || health->health <= 0.f) return;
    wrecked_ = true;
    Debug::LogWarning(Concat(gameObject().name(), " left the arena and is wrecked"));
    health->Hurt(health->health + 1.f, nullptr);
}

}  // namespace td
