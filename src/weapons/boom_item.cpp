#include "weapons/boom_item.h"

#include "services/object_pooler.h"

namespace td {

void BoomItem::OnEnable() { StartCoroutine(ReturnLater()); }

// Switching the effect off ends this routine, so a reused effect only hears its latest timer.
// The return is a plain call so the routine's frame stays in the smallest size the routine frame
// pool recycles, the one the bullets' timers use: hits and bullets then reuse each other's frames.
Routine BoomItem::ReturnLater() {
    co_await WaitForSeconds(kReturnDelay);
    ObjectPooler::ReturnOrSwitchOff(*this);
}

}  // namespace td
