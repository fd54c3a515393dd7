// The dialogs of the browser version: a text field and buttons of the page laid over
// the canvas, so that a phone shows its own keyboard and input methods (Cyrillic,
// dictation) for it. One dialog shows at a time, the others wait their turn; each
// reply comes back by its handle through poll(), as with the desktop's overlay.
#pragma once
#include "platform/dialogs/dialogs.hpp"

#include <deque>

namespace rt::web {

class DomDialogs final : public Dialogs {
public:
    DomDialogs();
    ~DomDialogs() override;
    Handle askText(std::string_view prompt, std::string_view defaultText) override;
    Handle message(std::string_view text) override;
    void poll(std::vector<DialogReply>& out) override;

    // From the page: the dialog of that handle was answered (the text is taken from it).
    void answered(Handle handle, bool ok);

private:
    struct Waiting {
        Handle handle;
        bool asksText;
        std::string text, defaultText;
    };
    void showNext();

    Handle next_ = 1;
    Handle shown_ = 0;
    std::deque<Waiting> waiting_;
    std::vector<DialogReply> replies_;
};

}  // namespace rt::web
