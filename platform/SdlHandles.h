// Owning holders for SDL's renderer and texture, so that each is destroyed exactly once.
#pragma once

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

}  // namespace platform
