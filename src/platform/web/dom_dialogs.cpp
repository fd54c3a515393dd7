/*
 * Shows dialogs as elements of the page, one at a time. askText and message queue an entry and
 * return its handle at once, and showNext puts the front entry on the page. The button or key
 * pressed there calls the exported C function, which leads to answered: it takes the entry off,
 * stores a reply and shows the next. Replies wait until poll hands them over. The page finds the
 * object through one file-wide pointer, so the object made last gets the answers.
 */
#include "platform/web/dom_dialogs.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace {

rt::web::DomDialogs* theDialogs = nullptr;

// The JavaScript is kept as written: the formatter would break it.
// clang-format off
// The dialog over the canvas, styled as the game's panels: a prompt, a text field (for a
// text dialog) and the buttons. Enter confirms, Escape cancels; the reply goes back to
// the game through jetfall_dialog_answered with the handle.
EM_JS(void, jetfall_dialog_show, (double handle, int asksText, const char* textPtr, const char* defaultPtr), {
    const text = UTF8ToString(textPtr);
    const initial = UTF8ToString(defaultPtr);
    let root = document.getElementById("jetfall-dialog");
    if (root) root.remove();
    root = document.createElement("div");
    root.id = "jetfall-dialog";
    root.setAttribute("role", "dialog");
    // In the upper part of the screen, clear of a phone's keyboard.
    root.style.cssText = "position:fixed;inset:0;display:flex;align-items:flex-start;justify-content:center;" +
        "background:rgba(4,6,20,0.62);z-index:10;touch-action:manipulation;box-sizing:border-box;" +
        "padding:calc(env(safe-area-inset-top) + 9vh) 16px env(safe-area-inset-bottom) 16px";
    const panel = document.createElement("form");
    panel.style.cssText = "width:min(100%,420px);box-sizing:border-box;padding:22px 20px 18px;border-radius:22px;" +
        "background:linear-gradient(#2a1b4d,#1d1446);border:3px solid #081018;box-shadow:0 0 0 2px #39e6ff88," +
        "0 12px 40px #000a;color:#a0faf9;font:500 18px/1.35 'DejaVu Sans',Arial,sans-serif;text-align:center";
    const label = document.createElement("div");
    label.textContent = text;
    label.style.cssText = "margin-bottom:14px;white-space:pre-wrap";
    panel.appendChild(label);
    let input = null;
    if (asksText) {
        input = document.createElement("input");
        input.type = "text";
        input.value = initial;
        input.autocomplete = "off";
        input.setAttribute("autocapitalize", "off");
        input.setAttribute("enterkeyhint", "done");
        input.spellcheck = false;
        input.style.cssText = "width:100%;box-sizing:border-box;font:500 20px 'DejaVu Sans',Arial,sans-serif;" +
            "padding:10px 12px;border-radius:12px;border:2px solid #39e6ff;background:#0b1030;color:#ffffff;" +
            "outline:none;margin-bottom:16px";
        panel.appendChild(input);
    }
    const row = document.createElement("div");
    row.style.cssText = "display:flex;gap:12px;justify-content:center";
    const button = (caption, colour) => {
        const b = document.createElement("button");
        b.type = "button";
        b.textContent = caption;
        b.style.cssText = "flex:1;max-width:170px;font:700 18px 'DejaVu Sans',Arial,sans-serif;padding:12px 8px;" +
            "border-radius:14px;border:3px solid #081018;color:#081018;background:" + colour;
        row.appendChild(b);
        return b;
    };
    let answered = false;
    const answer = (ok) => {
        if (answered) return;
        answered = true;
        Module.jetfallDialogText = input ? input.value : "";
        root.remove();
        const canvas = document.getElementById("canvas");
        if (canvas) canvas.focus();
        Module["_jetfall_dialog_answered"](handle, ok ? 1 : 0);
    };
    button("OK", "#39e6ff").addEventListener("click", () => answer(true));
    if (asksText) button("Отмена", "#ff4fd8").addEventListener("click", () => answer(false));
    panel.addEventListener("submit", (e) => {
        e.preventDefault();
        answer(true);
    });
    root.addEventListener("keydown", (e) => {
        e.stopPropagation();
        if (e.key === "Escape") answer(!asksText);
        else if (e.key === "Enter" && input) {
            // Keeps the key from also submitting the form. A message has no field and leaves Enter
            // to its focused button.
            e.preventDefault();
            answer(true);
        }
    });
    panel.appendChild(row);
    root.appendChild(panel);
    document.body.appendChild(root);
    if (input) {
        input.focus();
        // With the default text selected, typing replaces it.
        input.select();
    } else {
        // OK was added to the row first, so it is the one focused here.
        row.firstChild.focus();
    }
});

// The string is copied into memory from malloc, which the caller must free.
EM_JS(char*, jetfall_dialog_text, (), { return allocateUTF8(Module.jetfallDialogText || ""); });

// Takes the panel down without an answer, so no callback follows.
EM_JS(void, jetfall_dialog_remove, (), {
    const root = document.getElementById("jetfall-dialog");
    if (root) root.remove();
});
// clang-format on

}  // namespace

// The handle crosses to the page and back as a double, which holds whole numbers exactly up to
// 2^53. With no dialog object alive the answer is dropped.
extern "C" EMSCRIPTEN_KEEPALIVE void jetfall_dialog_answered(double handle, int ok)
{
    if (theDialogs) theDialogs->answered(static_cast<rt::Handle>(handle), ok != 0);
}

namespace rt::web {

DomDialogs::DomDialogs()
{
    theDialogs = this;
}

DomDialogs::~DomDialogs()
{
    // A newer object may have taken the pointer over, and clearing it then would cut that one off
    // from the page.
    if (theDialogs == this) theDialogs = nullptr;
    if (shown_) jetfall_dialog_remove();
}

Handle DomDialogs::askText(std::string_view prompt, std::string_view defaultText)
{
    // Handles count up from 1, which leaves 0 in shown_ to mean that no dialog is up.
    const Handle h = next_++;
    waiting_.push_back({h, true, std::string(prompt), std::string(defaultText)});
    showNext();
    return h;
}

Handle DomDialogs::message(std::string_view text)
{
    const Handle h = next_++;
    waiting_.push_back({h, false, std::string(text), {}});
    showNext();
    return h;
}

void DomDialogs::showNext()
{
    // Does nothing while a dialog is up, so callers need not check. The entry shown stays at the
    // front of the queue until answered removes it.
    if (shown_ || waiting_.empty()) return;
    const Waiting& w = waiting_.front();
    shown_ = w.handle;
    jetfall_dialog_show(static_cast<double>(w.handle), w.asksText ? 1 : 0, w.text.c_str(), w.defaultText.c_str());
}

void DomDialogs::answered(Handle handle, bool ok)
{
    // An answer counts only for the dialog now shown, so a late or repeated one cannot remove
    // another entry.
    if (handle != shown_ || waiting_.empty()) return;
    const bool asksText = waiting_.front().asksText;
    waiting_.pop_front();
    shown_ = 0;
    DialogReply reply;
    reply.handle = handle;
    // A message offers nothing to refuse, so it is ok however it was closed.
    reply.ok = asksText ? ok : true;
    if (asksText && ok) {
        // Read before the next dialog is shown, whose answer will overwrite the text kept by the
        // page.
        char* text = jetfall_dialog_text();
        reply.text = text ? text : "";
        std::free(text);
    }
    replies_.push_back(std::move(reply));
    // The page removed the old panel and focused the canvas before calling in, so the next panel
    // keeps the focus it takes here.
    showNext();
}

void DomDialogs::poll(std::vector<DialogReply>& out)
{
    // Appends to what the caller already has in the list.
    for (DialogReply& r : replies_) out.push_back(std::move(r));
    replies_.clear();
}

}  // namespace rt::web
