#pragma once
// The tag handlers of the engine, registered family by family.

namespace velmora {

class CVelmora;

// Jumps, calls, conditionals, macros, waits (internal jump, if, elseif, loop,
// jump, call, return, exit, macroadd, macrodel, tag, stop, @, wait, lua and
// the ignored statusbar, vibrate, trophy).
void RegisterFlowTags(CVelmora& engine);
// Play modes and event handlers (automode, skip, alreadyread, hide, the
// seton and delon pairs).
void RegisterModeTags(CVelmora& engine);
// Debugging, caption, openbrowser, exec, reset.
void RegisterSystemTags(CVelmora& engine);
// Input (keyconfig, mouse, rclick).
void RegisterInputTags(CVelmora& engine);
// The dialog tag.
void RegisterDialogTags(CVelmora& engine);

}  // namespace velmora
