// How the game's own dialogs look: its art and fonts, and its Russian button labels.
#pragma once
#include "platform/dialogs/overlay.hpp"

namespace app {

inline rt::OverlayStyle dialogStyle()
{
    rt::OverlayStyle s;
    s.okLabel = "ОК";
    s.cancelLabel = "Отмена";
    s.promptFont = "font4";
    s.fieldFont = "font4";
    s.labelFont = "font3";
    return s;
}

}  // namespace app
