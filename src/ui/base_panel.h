// Every full screen derives from BasePanel: showing switches the panel on and replays its entry
// tweens. (The game has no ad buttons, so nothing restyles them.)
#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace td {

class UITweener;

class BasePanel : public Behaviour {
public:
    std::vector<UITweener*> commonTweens;

    virtual void Show(bool direct);
    virtual void Hide(bool direct);
};

}  // namespace td
