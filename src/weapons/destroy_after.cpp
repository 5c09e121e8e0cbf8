/*
 * Start schedules the removal once, reading lifeTime at that moment.
 */
#include "weapons/destroy_after.h"

namespace td {

void DestroyAfter::Start() { Destroy(&gameObject(), lifeTime); }

}  // namespace td
