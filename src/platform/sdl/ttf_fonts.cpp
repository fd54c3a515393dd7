/*
 * Opens the game's fonts and answers for their text widths and line heights, by name. faceOf turns
 * a name into an index into faces, and the other Impl methods work with that index. Each face has
 * one font at its own size for measuring, and at opens more for drawing at other pixel sizes. The
 * browser build opens the measuring font on first use, the others in open.
 */
#include "platform/sdl/fonts_impl.hpp"

namespace rt::sdl {

namespace {
// Texts that change every frame (distances, scores) would otherwise pile up.
constexpr std::size_t kMaxWidthsPerFace = 8192;
}  // namespace

TtfFonts::Impl::~Impl()
{
    for (Face& f : faces) {
        for (auto& [size, font] : f.rendering) {
            // Keeps a font that is also the measuring one from being closed twice.
            if (font != f.measure) TTF_CloseFont(font);
        }
        if (f.measure) TTF_CloseFont(f.measure);
    }
}

TTF_Font* TtfFonts::Impl::measuring(int face) const
{
    const Face& f = faces[face];
    if (!f.opened) {
        // Set before the attempt, so a file that does not open is tried and logged once, and the
        // face then measures as 0.
        f.opened = true;
        f.measure = TTF_OpenFont(f.file.c_str(), f.size);
        f.lineHeight = f.measure ? TTF_FontHeight(f.measure) : 0;
#if defined(__EMSCRIPTEN__)
        if (!f.measure) SDL_Log("jetfall: %s: %s: %s", f.name.c_str(), f.file.c_str(), TTF_GetError());
#endif
    }
    return f.measure;
}

double TtfFonts::Impl::lineHeight(int face) const
{
    // Called for its effect: it opens the font if need be and so fills in lineHeight.
    measuring(face);
    return faces[face].lineHeight;
}

int TtfFonts::Impl::faceOf(std::string_view name) const
{
    auto it = byName.find(name);
    // An unknown name gets face 0, which exists because open fails when there are no faces.
    return it == byName.end() ? 0 : it->second;
}

double TtfFonts::Impl::width(int face, std::string_view text) const
{
    const Face& f = faces[face];
    if (text.empty()) return 0;
    if (auto it = f.widths.find(text); it != f.widths.end()) return it->second;
    // The whole cache is emptied at the limit; widths still in use are simply measured again. A
    // failed measurement is stored as 0.
    if (f.widths.size() >= kMaxWidthsPerFace) f.widths.clear();
    int w = 0, h = 0;
    const std::string s(text);
    TTF_Font* font = measuring(face);
    if (!font || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) w = 0;
    f.widths.emplace(s, static_cast<double>(w));
    return w;
}

TTF_Font* TtfFonts::Impl::at(int face, int pixelSize)
{
    Face& f = faces[face];
    // The face's own size shares the measuring font. Other sizes are opened once each, and a null
    // result is stored too, so a failure is not repeated every frame.
    if (pixelSize == f.size) return measuring(face);
    auto it = f.rendering.find(pixelSize);
    if (it != f.rendering.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(f.file.c_str(), pixelSize);
    f.rendering.emplace(pixelSize, font);
    return font;
}

std::unique_ptr<TtfFonts> TtfFonts::open(const std::vector<FontSpec>& specs, std::string* error)
{
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (error) *error = std::string("SDL_ttf: ") + TTF_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    std::vector<const FontSpec*> failed;
    for (const FontSpec& wanted : specs) {
        const int size = std::max(wanted.size, 1);
        Impl::Face face;
#if defined(__EMSCRIPTEN__)
        // The page's faces are the build's own, in the data that comes behind the
        // splash's first frame (its build fails without them): each is opened when the
        // game first measures or draws with it, which it does only once they are in.
#else
        TTF_Font* font = TTF_OpenFont(wanted.file.c_str(), size);
        if (!font) {
            impl->warnings.push_back(wanted.name + ": " + wanted.file + ": " + TTF_GetError());
            failed.push_back(&wanted);
            continue;
        }
        face.measure = font;
        face.lineHeight = TTF_FontHeight(font);
        face.opened = true;
#endif
        face.name = wanted.name;
        face.file = wanted.file;
        face.size = size;
        // Runs before push_back, so size() is the index this face is about to get: 2 for the
        // third. If a name comes twice, emplace keeps the first.
        impl->byName.emplace(wanted.name, static_cast<int>(impl->faces.size()));
        impl->faces.push_back(std::move(face));
    }
    // Must come before the failed names are pointed at face 0 below, which needs at least one
    // face.
    if (impl->faces.empty()) {
        if (error) {
            *error = "no font opens";
            for (const std::string& w : impl->warnings) *error += "; " + w;
        }
        return nullptr;
    }
    // A font that did not open still has its name: it is drawn in the first face.
    for (const FontSpec* lost : failed) impl->byName.emplace(lost->name, 0);
    return std::unique_ptr<TtfFonts>(new TtfFonts(std::move(impl)));
}

TtfFonts::TtfFonts(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TtfFonts::~TtfFonts() = default;

double TtfFonts::width(std::string_view font, std::string_view text) const
{
    return impl_->width(impl_->faceOf(font), text);
}

double TtfFonts::lineHeight(std::string_view font) const
{
    return impl_->lineHeight(impl_->faceOf(font));
}

const std::vector<std::string>& TtfFonts::warnings() const
{
    return impl_->warnings;
}

}  // namespace rt::sdl
