// Destroying SDL's renderer and texture.
#include "platform/SdlHandles.h"

#include <SDL.h>

namespace platform {

void SdlRendererDeleter::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }

void SdlTextureDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

}  // namespace platform
