// Dialogs over the game: a text dialog that asks for one line of text, and a message
// box. Neither blocks the game's code: opening one hands back a handle at once and its
// reply comes on a later frame, carrying that handle. Backends: the in-game overlay
// (the window, the headless runner) and the browser's own in the WebAssembly build.
#pragma once
#include "platform/draw/canvas.hpp"
#include "platform/handle.hpp"
#include "platform/runtime/touch.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct DialogReply {
    Handle handle = 0;
    // A text dialog: true when confirmed, false when cancelled. A message box: true.
    bool ok = false;
    std::string text;  // the confirmed text, UTF-8; empty otherwise
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Asks for a line of text under a prompt, with a default text to start from.
    virtual Handle askText(std::string_view prompt, std::string_view defaultText) = 0;
    // Shows a message; nothing waits for it. Closing it sends a reply with its handle.
    virtual Handle message(std::string_view text) = 0;
    // Moves the replies given since the last call to out, oldest first. The runtime
    // calls it once at the start of every frame.
    virtual void poll(std::vector<DialogReply>& out) = 0;

    // For dialogs drawn in the game's own frame. While holdsScreen() is true the
    // runtime gives the pointer to pointer() instead of the screen's entities, and
    // drawOver() adds the dialog on top of each frame's draw calls, in room coordinates
    // for the view centred on (viewX, viewY).
    virtual bool holdsScreen() const { return false; }
    virtual void pointer(const PointerInput& input) {}
    virtual void drawOver(Canvas& canvas, double viewX, double viewY) const {}
};

}  // namespace rt
