// A pop-up card that only opens and closes; the scene fills it (the gifts overview).
#pragma once

#include "engine/core/engine.h"

namespace td {

class GiftPackagePanel : public Behaviour {
public:
    void Show() { gameObject().SetActive(true); }
    void Hide() { gameObject().SetActive(false); }
    void ButtonClose() { Hide(); }
};

}  // namespace td
