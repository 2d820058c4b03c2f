// Destroying SDL's renderer and texture; holding SDL subsystems.
#include "platform/SdlHandles.h"

#include <SDL.h>

namespace platform {

void SdlRendererDeleter::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }

void SdlTextureDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

SdlSubsystem::SdlSubsystem(uint32_t flags) : flags_(flags), ok_(SDL_InitSubSystem(flags) == 0) {}

SdlSubsystem::~SdlSubsystem() {
    if (ok_) {
        SDL_QuitSubSystem(flags_);
    }
}

}  // namespace platform
