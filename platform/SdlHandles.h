// Owning holders for SDL's renderer and texture, so that each is destroyed exactly once.
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

struct SdlRendererDeleter {
    void operator()(SDL_Renderer* renderer) const;
};
struct SdlTextureDeleter {
    void operator()(SDL_Texture* texture) const;
};

using SdlRendererHandle = std::unique_ptr<SDL_Renderer, SdlRendererDeleter>;
using SdlTextureHandle = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;

// Holds SDL subsystems (SDL_INIT_... flags) initialised for as long as the object lives.
class SdlSubsystem {
public:
    explicit SdlSubsystem(uint32_t flags);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;
    bool ok() const { return ok_; }

private:
    uint32_t flags_;
    bool ok_;
};

}  // namespace platform
