// Engine-object methods for resident surfaces, input states and touch.
#include <cmath>

#include "engine/velmora.h"
#include "services/surface_service.h"
#include "services/touch_service.h"
#include "input/velmora_input.h"
#include "lua/lua_api.h"

namespace velmora {
namespace {

using SurfaceCall = void (ISurfaceService::*)(std::string_view);

// The name must be a string even when no surface service exists. Without one, the call does
// nothing and returns no values.
int SurfaceByName(CLuaCall& call, SurfaceCall member) {
  std::string name;
  if (!call.String(2, name)) return call.Fail();
  if (auto* surfaces = call.Engine().GetServices().surfaces.get()) (surfaces->*member)(name);
  return 0;
}

using InputTest = bool (CVelmoraInput::*)(int32_t);

// The key number is floored by ToInt before the test, and the answer goes back to Lua as a
// boolean.
int InputState(CLuaCall& call, InputTest test) {
  double key = 0;
  if (!call.Number(2, key)) return call.Fail();
  return call.Return((call.Engine().GetInput().*test)(ToInt(key)));
}

// May be null; every touch method below checks the result before using it.
ITouchService* Touch(CLuaCall& call) { return call.Engine().GetServices().touch.get(); }

}  // namespace

int LuaBindSurface(CLuaCall& call) { return SurfaceByName(call, &ISurfaceService::Bind); }
int LuaBindSurfaceAsync(CLuaCall& call) { return SurfaceByName(call, &ISurfaceService::BindAsync); }
int LuaUnbindSurface(CLuaCall& call) { return SurfaceByName(call, &ISurfaceService::Unbind); }

int LuaClearSurfaceLoadQueue(CLuaCall& call) {
  if (auto* surfaces = call.Engine().GetServices().surfaces.get()) surfaces->ClearLoadQueue();
  return 0;
}

// A missing or non-string argument leaves name empty, and the empty name is what is passed on.
// Without a surface service the answer is false.
int LuaIsLoadingSurface(CLuaCall& call) {
  // Any argument but a name asks about every image.
  std::string name;
  call.String(2, name);
  ISurfaceService* surfaces = call.Engine().GetServices().surfaces.get();
  return call.Return(surfaces != nullptr && surfaces->IsLoading(name));
}

int LuaIsPush(CLuaCall& call) { return InputState(call, &CVelmoraInput::isPush); }
int LuaIsDown(CLuaCall& call) { return InputState(call, &CVelmoraInput::isDown); }
int LuaIsDownEdge(CLuaCall& call) { return InputState(call, &CVelmoraInput::isDownEdge); }
int LuaIsUpEdge(CLuaCall& call) { return InputState(call, &CVelmoraInput::isUpEdge); }
int LuaIsDecide(CLuaCall& call) { return InputState(call, &CVelmoraInput::isDecide); }

// Both coordinates are floored, so a pointer at (10.8, -0.2) reads as {x=10, y=-1}.
int LuaGetMousePoint(CLuaCall& call) {
  lua_State* L = call.State();
  const auto point = call.Engine().GetInput().GetPointer();
  lua_createtable(L, 0, 2);
  lua_pushnumber(L, std::floor(point.x));
  lua_setfield(L, -2, "x");
  lua_pushnumber(L, std::floor(point.y));
  lua_setfield(L, -2, "y");
  return 1;
}

int LuaGetTouchCount(CLuaCall& call) {
  ITouchService* touch = Touch(call);
  // Without a touch layer no finger is in contact.
  return call.Return(static_cast<double>(touch != nullptr ? touch->GetTouchCount() : 0));
}

// Always returns a table: an empty one without a touch service, otherwise a list from 1 of {x, y}
// for each touch.
int LuaGetTouchPoint(CLuaCall& call) {
  lua_State* L = call.State();
  lua_newtable(L);
  ITouchService* touch = Touch(call);
  if (touch == nullptr) return 1;
  int n = 1;
  for (const ITouchService::CTouchPoint& point : touch->GetTouches()) {
    lua_createtable(L, 0, 2);
    lua_pushinteger(L, point.x);
    lua_setfield(L, -2, "x");
    lua_pushinteger(L, point.y);
    lua_setfield(L, -2, "y");
    lua_rawseti(L, -2, n++);
  }
  return 1;
}

// The count is checked as a number even without a touch service, and is floored by ToInt.
int LuaSetUseMultiTouch(CLuaCall& call) {
  double count = 0;
  if (!call.Number(2, count)) return call.Fail();
  if (ITouchService* touch = Touch(call)) touch->SetMaxTouches(ToInt(count));
  return 0;
}

int LuaSetUseTouchHold(CLuaCall& call) {
  lua_State* L = call.State();
  if (lua_type(L, 2) != LUA_TBOOLEAN) return call.Fail();
  if (ITouchService* touch = Touch(call)) touch->SetLongPressEnabled(lua_toboolean(L, 2) != 0);
  return 0;
}

int LuaSetFlickSensitivity(CLuaCall& call) {
  double pixels = 0;
  if (!call.Number(2, pixels)) return call.Fail();
  if (ITouchService* touch = Touch(call)) touch->SetFlickThreshold(ToInt(pixels));
  return 0;
}

// Both key and status are required numbers; either missing or of another type fails the call. Both
// are floored before the override.
int LuaOverrideKey(CLuaCall& call) {
  if (lua_type(call.State(), 2) != LUA_TTABLE) return call.Fail();
  double key = 0;
  double status = 0;
  using EField = CLuaCall::EField;
  if (call.NumberField(2, "key", key) != EField::kPresent ||
      call.NumberField(2, "status", status) != EField::kPresent) {
    return call.Fail();
  }
  call.Engine().GetInput().OverrideKey(ToInt(key), ToInt(status));
  return 0;
}

}  // namespace velmora
