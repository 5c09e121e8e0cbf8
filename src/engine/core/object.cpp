/*
 * Numbers objects from 1 and empties the shared life block on destruction.
 */
#include "engine/core/object.h"

namespace td {

static int gNextInstanceId = 1;

Object::Object() : id_(gNextInstanceId++), life_(std::make_shared<ObjectLife>()) { life_->object = this; }

Object::~Object() { life_->object = nullptr; }

}  // namespace td
