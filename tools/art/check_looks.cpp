// Rasterizes looks with SDL2_image, the loader the game itself uses, and saves
// each as a PNG, so that what the game will draw can be looked at.
//   g++ tools/art/check_looks.cpp -o /tmp/check_looks $(pkg-config --cflags --libs sdl2 SDL2_image)
//   /tmp/check_looks /tmp/looks assets/looks/*.svg
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s outdir look.svg...\n", argv[0]);
        return 2;
    }
    SDL_Init(0);
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string path = argv[i];
        SDL_Surface* surface = IMG_Load(path.c_str());
        if (!surface) {
            std::printf("FAIL %s: %s\n", path.c_str(), IMG_GetError());
            ++failed;
            continue;
        }
        std::string name = path.substr(path.find_last_of('/') + 1);
        name = name.substr(0, name.rfind('.'));
        const std::string out = std::string(argv[1]) + "/" + name + ".png";
        if (IMG_SavePNG(surface, out.c_str()) != 0) {
            std::printf("FAIL %s: %s\n", out.c_str(), IMG_GetError());
            ++failed;
        } else {
            std::printf("ok %s %dx%d\n", name.c_str(), surface->w, surface->h);
        }
        SDL_FreeSurface(surface);
    }
    SDL_Quit();
    return failed ? 1 : 0;
}
