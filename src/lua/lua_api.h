#pragma once
// The methods of the engine object that Lua scripts call, one function each,
// grouped by file: lua_api_execution.cpp (tags, state, hooks, filters,
// diagnostics), lua_api_utilities.cpp (files, text, processes) and
// lua_api_input.cpp (surfaces, input, touch). Each answers its number of Lua
// results.

#include "lua/lua_binding.h"

namespace velmora {

int LuaInclude(CLuaCall& call);
int LuaDebug(CLuaCall& call);
int LuaDebugSkip(CLuaCall& call);
int LuaSetHttpResponse(CLuaCall& call);
int LuaNow(CLuaCall& call);
int LuaRandom(CLuaCall& call);
int LuaConvertEncoding(CLuaCall& call);
int LuaFile(CLuaCall& call);
int LuaIsFileExists(CLuaCall& call);
int LuaSetMagicPath(CLuaCall& call);
int LuaTag(CLuaCall& call);
int LuaEnqueueTag(CLuaCall& call);
int LuaVar(CLuaCall& call);
int LuaSetTagFilter(CLuaCall& call);
int LuaSetEventFilter(CLuaCall& call);
int LuaSetLogFilter(CLuaCall& call);
int LuaGetScriptStatus(CLuaCall& call);
int LuaSetScriptStatus(CLuaCall& call);
int LuaGetScriptWaitReason(CLuaCall& call);
int LuaGetScriptStack(CLuaCall& call);
int LuaSetScriptStack(CLuaCall& call);
int LuaGetScriptBlock(CLuaCall& call);
int LuaRestoreFontCache(CLuaCall& call);
int LuaSetEventHandler(CLuaCall& call);
int LuaBindSurface(CLuaCall& call);
int LuaBindSurfaceAsync(CLuaCall& call);
int LuaUnbindSurface(CLuaCall& call);
int LuaClearSurfaceLoadQueue(CLuaCall& call);
int LuaIsLoadingSurface(CLuaCall& call);
int LuaLoadPngComments(CLuaCall& call);
int LuaIsPush(CLuaCall& call);
int LuaIsDown(CLuaCall& call);
int LuaIsDownEdge(CLuaCall& call);
int LuaIsUpEdge(CLuaCall& call);
int LuaIsDecide(CLuaCall& call);
int LuaGetMousePoint(CLuaCall& call);
int LuaGetTouchCount(CLuaCall& call);
int LuaGetTouchPoint(CLuaCall& call);
int LuaSetUseMultiTouch(CLuaCall& call);
int LuaSetUseTouchHold(CLuaCall& call);
int LuaSetFlickSensitivity(CLuaCall& call);
int LuaOverrideKey(CLuaCall& call);
int LuaCallShellExecute(CLuaCall& call);
int LuaWriteClipboard(CLuaCall& call);
int LuaDumpMemoryStatus(CLuaCall& call);

}  // namespace velmora
