// The reference for the idle measurements: the least a program showing a still 640 x 480 picture
// through SDL can do. It presents one streaming texture 60 times a second, writing the texture's
// pixels only when asked to move (--moving), and ends after the given number of seconds. With
// --cover the window takes the desktop's place and size and the picture is stretched over it, as the
// game's full screen window is without a window manager. With --gaps <file> it writes the game's
// present-gap log there: a line for each present (the monotonic clock, the gap since the present
// before and this thread's CPU time in it, in milliseconds). With --idle it shows its picture once
// and then only pumps its events 60 times a second, presenting nothing: the least a program at rest
// with a window does. With --sound it also plays silence through SDL's audio device as the game
// opens it (22050 Hz, 16 bits, stereo, blocks of 512 frames from a callback): the least a program
// at rest does while its music plays.
#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double ClockMs(clockid_t clock) {
    timespec now{};
    (void)clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Fills each block with silence: all a player without voices does on the audio thread.
void PlaySilence(void*, Uint8* stream, int length) { std::memset(stream, 0, static_cast<size_t>(length)); }

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10.0;
    bool moving = false;
    bool cover = false;
    bool idle = false;
    bool sound = false;
    std::FILE* gaps = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gaps") == 0 && i + 1 < argc) {
            gaps = std::fopen(argv[++i], "w");
        } else if (std::strcmp(argv[i], "--moving") == 0) {
            moving = true;
        } else if (std::strcmp(argv[i], "--cover") == 0) {
            cover = true;
        } else if (std::strcmp(argv[i], "--idle") == 0) {
            idle = true;
        } else if (std::strcmp(argv[i], "--sound") == 0) {
            sound = true;
        } else {
            seconds = std::atof(argv[i]);
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | (sound ? SDL_INIT_AUDIO : 0)) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioDeviceID audio = 0;
    if (sound) {
        SDL_AudioSpec wanted{};
        wanted.freq = 22050;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 512;
        wanted.callback = &PlaySilence;
        audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (audio == 0) {
            std::fprintf(stderr, "SDL_OpenAudioDevice: %s\n", SDL_GetError());
            return 1;
        }
        SDL_PauseAudioDevice(audio, 0);
    }
    SDL_DisplayMode desktop{};
    if (!cover || SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
        cover = false;
        desktop.w = 640;
        desktop.h = 480;
    }
    SDL_Window* window =
        cover ? SDL_CreateWindow("still picture", 0, 0, desktop.w, desktop.h, SDL_WINDOW_BORDERLESS)
              : SDL_CreateWindow("still picture", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                                   SDL_TEXTUREACCESS_STREAMING, 640, 480)
                                               : nullptr;
    if (texture == nullptr) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t start = SDL_GetPerformanceCounter();
    const uint64_t period = frequency / 60;
    uint64_t next = start;
    double lastWall = -1.0;
    double lastCpu = 0.0;
    for (int frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        if (frame == 0 || moving) {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
                for (int y = 0; y < 480; ++y) {
                    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
                    for (int x = 0; x < 640; ++x) {
                        row[x] = 0xFF000000u | static_cast<uint32_t>((x + frame) & 0xFF) << 8 | (y & 0xFF);
                    }
                }
                SDL_UnlockTexture(texture);
            }
        }
        // At rest the picture is shown once; after it the events are pumped and nothing presented.
        if (!idle || frame == 0) {
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
        if (gaps != nullptr) {
            const double wall = ClockMs(CLOCK_MONOTONIC);
            const double cpu = ClockMs(CLOCK_THREAD_CPUTIME_ID);
            if (lastWall >= 0.0) {
                std::fprintf(gaps, "%.3f %.3f %.3f 1\n", wall, wall - lastWall, cpu - lastCpu);
            }
            lastWall = wall;
            lastCpu = cpu;
        }
        const uint64_t now = SDL_GetPerformanceCounter();
        if (static_cast<double>(now - start) / static_cast<double>(frequency) >= seconds) {
            break;
        }
        next += period;
        if (next > now) {
            SDL_Delay(static_cast<Uint32>((next - now) * 1000 / frequency));
        } else {
            next = now;
        }
    }
    if (audio != 0) {
        SDL_CloseAudioDevice(audio);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (gaps != nullptr) {
        std::fclose(gaps);
    }
    return 0;
}
