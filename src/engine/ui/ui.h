// The whole UI toolkit, for game code.
#pragma once

#include "engine/ui/sprite_atlas.h"
#include "engine/ui/ui_anchor.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_scripted_steps.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweener.h"
#include "engine/ui/ui_widget.h"
