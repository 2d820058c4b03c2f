// The shell hooks.
#include "engine/app/ShellHooks.h"

namespace {

ShellHooks g_hooks;

}  // namespace

void SetShellHooks(const ShellHooks& hooks) { g_hooks = hooks; }

const ShellHooks& GetShellHooks() { return g_hooks; }
