// One page marker of a scroll view: its tag shows on the current page.
#pragma once

#include "engine/core/engine.h"

namespace td {

class ScrollDot : public Behaviour {
public:
    GameObject* dotTag = nullptr;
    void ShowDotTag(bool visible) {
        if (dotTag) dotTag->SetActive(visible);
    }
};

}  // namespace td
