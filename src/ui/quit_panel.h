// "Quit the game?" with Yes and No, asked by Escape on the battle view when nothing else is open.
// Yes saves the profile and ends the game with exit code 0.
#pragma once

#include "ui/base_panel.h"

namespace td {

class QuitPanel : public BasePanel {
public:
    void ButtonYes();
    void ButtonNo() { Hide(false); }
};

}  // namespace td
