#include "weapons/boom_item.h"

#include "services/object_pooler.h"

namespace td {

void BoomItem::OnEnable() { StartCoroutine(ReturnLater()); }

// Switching the effect off ends this routine, so a reused effect only hears its latest timer.
Routine BoomItem::ReturnLater() {
    co_await WaitForSeconds(kReturnDelay);
    if (ObjectPooler::instance) ObjectPooler::instance->DestroyGameObject(&gameObject());
    else gameObject().SetActive(false);
}

}  // namespace td
