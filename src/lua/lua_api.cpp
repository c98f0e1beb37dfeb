// The registration table of the engine object's methods, in the order the
// engine registers them.
#include "lua/lua_api.h"

namespace velmora {

// Each entry is the field name Lua calls, the name used in argument-error messages (CLuaCall::Fail
// appends its suffix to it), and the function. The two names can differ, so enqueueTag reports its
// errors as tag and restoreFontCache reports as loadFontCache. RegisterLuaMethods stores the
// address of each entry in its closure, so the array must stay at namespace scope with static
// storage. An entry whose field name repeats an earlier one replaces that earlier closure, because
// registration sets the fields in array order.
const CLuaMethod kLuaMethods[] = {
    {"include", "include", LuaInclude},
    {"debug", "debug", LuaDebug},
    {"debugSkip", "debugSkip", LuaDebugSkip},
    {"setHttpResponse", "setHttpResponse", LuaSetHttpResponse},
    {"now", "now", LuaNow},
    {"random", "random", LuaRandom},
    {"convertEncoding", "convertEncoding", LuaConvertEncoding},
    {"file", "file", LuaFile},
    {"isFileExists", "isFileExists", LuaIsFileExists},
    {"setMagicPath", "setMagicPath", LuaSetMagicPath},
    {"tag", "tag", LuaTag},
    {"enqueueTag", "tag", LuaEnqueueTag},
    {"var", "var", LuaVar},
    {"setTagFilter", "setTagFilter", LuaSetTagFilter},
    {"setEventFilter", "setEventFilter", LuaSetEventFilter},
    {"setLogFilter", "setLogFilter", LuaSetLogFilter},
    {"getScriptStatus", "getScriptStatus", LuaGetScriptStatus},
    {"setScriptStatus", "setScriptStatus", LuaSetScriptStatus},
    {"getScriptWaitReason", "getScriptWaitReason", LuaGetScriptWaitReason},
    {"getScriptStack", "getScriptStack", LuaGetScriptStack},
    {"setScriptStack", "setScriptStack", LuaSetScriptStack},
    {"getScriptBlock", "getScriptBlock", LuaGetScriptBlock},
    {"restoreFontCache", "loadFontCache", LuaRestoreFontCache},
    {"setEventHandler", "setEventHandler", LuaSetEventHandler},
    {"bindSurface", "bindSurface", LuaBindSurface},
    {"bindSurfaceAsync", "bindSurfaceAsync", LuaBindSurfaceAsync},
    {"unbindSurface", "unbindSurface", LuaUnbindSurface},
    {"clearSurfaceLoadQueue", "clearSurfaceLoadQueue", LuaClearSurfaceLoadQueue},
    {"isLoadingSurface", "isLoadingSurface", LuaIsLoadingSurface},
    {"loadPngComments", "loadPngComments", LuaLoadPngComments},
    {"isPush", "isPush", LuaIsPush},
    {"isDown", "isDown", LuaIsDown},
    {"isDownEdge", "isDownEdge", LuaIsDownEdge},
    {"isUpEdge", "isUpEdge", LuaIsUpEdge},
    {"isDecide", "isDecide", LuaIsDecide},
    {"getMousePoint", "getMousePoint", LuaGetMousePoint},
    {"getTouchCount", "getTouchCount", LuaGetTouchCount},
    {"getTouchPoint", "getTouchPoint", LuaGetTouchPoint},
    {"setUseMultiTouch", "setUseMultiTouch", LuaSetUseMultiTouch},
    {"setUseTouchHold", "setUseTouchHold", LuaSetUseTouchHold},
    {"setFlickSensitivity", "setFlickSensitivity", LuaSetFlickSensitivity},
    {"overrideKey", "overrideKey", LuaOverrideKey},
    {"callShellExecute", "callShellExecute", LuaCallShellExecute},
    {"writeClipboard", "writeClipboard", LuaWriteClipboard},
    {"dumpMemoryStatus", "dumpMemoryStatus", LuaDumpMemoryStatus},
};
// Derived from the array itself, so adding or removing an entry needs no other change to the
// registration loop.
const size_t kLuaMethodCount = sizeof kLuaMethods / sizeof kLuaMethods[0];

}  // namespace velmora
