// Sits on a car's body trigger and says which car of the match the collider belongs to, so
// bullets, guns and pickups can tell cars apart.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace td {

class UnderAttack : public Behaviour {
public:
    const std::string& UnderAttackGameId() const { return underAttackGameId_; }
    void SetUnderAttackGameId(std::string id) { underAttackGameId_ = std::move(id); }

private:
    std::string underAttackGameId_;
};

}  // namespace td
