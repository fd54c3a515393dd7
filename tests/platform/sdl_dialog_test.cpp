// A text dialog in the real window loop on SDL's dummy video driver: text input is on
// only while a text field is in front, typed Cyrillic arrives through SDL's text input
// events, Backspace takes a whole letter, Ctrl+V pastes, Enter confirms and Escape
// cancels.
#include "platform/dialogs/overlay.hpp"
#include "platform/sdl_fixture.hpp"

using namespace sdltest;

namespace {

// A game that is nothing but its dialogs, as the app's host wires them.
class DialogHost final : public rt::sdl::WindowHost {
public:
    explicit DialogHost(rt::OverlayDialogs& d) : dialogs(d) {}
    void step(const rt::PointerInput& p) override
    {
        if (dialogs.holdsScreen()) dialogs.pointer(p);
        dialogs.poll(replies);
        canvas.beginFrame();
        dialogs.drawOver(canvas, 300, 600);
        if (onStep) onStep(steps);
        ++steps;
    }
    const std::vector<rt::DrawCall>& draws() const override { return canvas.calls(); }
    rt::Point viewCentre() const override { return {300, 600}; }
    void suspend() override {}
    void back() override { dialogs.key(rt::TextKey::Escape); }
    bool wantsText() const override { return dialogs.front() && dialogs.front()->asksText; }
    void text(std::string_view utf8) override { dialogs.type(utf8); }
    void textKey(rt::TextKey key) override { dialogs.key(key); }

    rt::OverlayDialogs& dialogs;
    rt::Canvas canvas;
    std::vector<rt::DialogReply> replies;
    std::function<void(int)> onStep;
    int steps = 0;
};

void pushText(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    SDL_PushEvent(&e);
}

void pushKey(SDL_Keycode key, SDL_Scancode code, Uint16 mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

TEST(SdlDialog, TypedCyrillicBackspaceEnterAndEscape)
{
    Scene scene;
    std::string error;
    auto window = rt::sdl::Window::open({}, &error);
    ASSERT_NE(window, nullptr) << error;
    rt::sdl::Painter painter(window->renderer(), scene.looks, scene.dir.path(), *scene.fonts, window->pixelScale());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    rt::OverlayDialogs dialogs({}, scene.fonts.get());
    DialogHost host(dialogs);
    std::vector<bool> inputOn;
    rt::Handle first = 0, second = 0;
    // Ten steps between the moves: more than the window ever runs between two looks at
    // its events, however loaded the machine.
    host.onStep = [&](int step) {
        inputOn.push_back(SDL_IsTextInputActive() == SDL_TRUE);
        switch (step) {
            case 0:
                first = dialogs.askText("Ник?", "");
                break;
            case 10:
                pushText("При");
                pushText("вет!");
                break;
            case 20:
                pushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
                pushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
                // A pasted line break becomes a space.
                SDL_SetClipboardText(" ёж\n7");
                pushKey(SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
                break;
            case 30:
                pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
                break;
            case 40:
                second = dialogs.askText("Email?", "x");
                break;
            case 50:
                pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
                break;
            case 60: {
                SDL_Event q{};
                q.type = SDL_QUIT;
                SDL_PushEvent(&q);
                break;
            }
            default:
                break;
        }
    };
    window->run(host, painter, nullptr, nullptr);

    ASSERT_EQ(host.replies.size(), 2u);
    EXPECT_EQ(host.replies[0].handle, first);
    EXPECT_TRUE(host.replies[0].ok);
    EXPECT_EQ(host.replies[0].text, "Приве ёж 7");
    EXPECT_EQ(host.replies[1].handle, second);
    EXPECT_FALSE(host.replies[1].ok);
    // Text input was on while a field was in front and off once none was.
    ASSERT_GE(inputOn.size(), 61u);
    EXPECT_FALSE(inputOn[0]);
    EXPECT_TRUE(inputOn[10]);
    EXPECT_FALSE(inputOn[40]);
    EXPECT_TRUE(inputOn[50]);
    EXPECT_FALSE(inputOn[60]);
}

}  // namespace
