/*
 * Schedules the object's removal once, at Start, after lifeTime seconds.
 */
#include "weapons/destory_self.h"

namespace td {

void DestorySelf::Start() { Destroy(&gameObject(), lifeTime); }

}  // namespace td
