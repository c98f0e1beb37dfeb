/*
 * Loads shared libraries on demand and calls one string-to-string function in them. Load caches
 * each handle, including a failed (null) one, under the module name as given. Call then looks up
 * the function and the module's "Delete" export, copies the result and hands the original back to
 * Delete.
 */
#include "platform/native_modules.h"

#include <dlfcn.h>

#include <vector>

namespace velmora {
namespace {

using NativeFunction = const char* (*)(const char*);
using DeleteFunction = void (*)(const char*);

// Example: "foo.DLL" with game folder "/game" gives "/game/foo.so" and then "/game/foo.DLL". A
// name holding "\" or "/" keeps its own folder.
std::vector<std::string> Candidates(std::string_view module, std::string_view game_folder) {
  std::string name(module);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (name.find('/') == std::string::npos && !game_folder.empty()) {
    name = std::string(game_folder) + "/" + name;
  }
  std::vector<std::string> names;
  if (name.size() > 4) {
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (extension == ".dll") names.push_back(name.substr(0, name.size() - 4) + ".so");
  }
  names.push_back(name);
  return names;
}

}  // namespace

CNativeModules::~CNativeModules() {
  for (auto& [name, handle] : m_handles) {
    if (handle) dlclose(handle);
  }
}

void* CNativeModules::Load(std::string_view module, std::string_view game_folder) {
  auto found = m_handles.find(module);
  // The cache key is the name as passed, not the path that was actually loaded.
  if (found != m_handles.end()) return found->second;
  void* handle = nullptr;
  for (const std::string& candidate : Candidates(module, game_folder)) {
    // RTLD_NOW resolves all symbols at load time, so a module with missing dependencies fails here
    // instead of inside a call.
    handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) break;
  }
  // A module that failed to load is not tried again during this run.
  m_handles.emplace(std::string(module), handle);
  return handle;
}

std::string CNativeModules::Call(std::string_view module, std::string_view method,
                                 std::string_view parameter, std::string_view game_folder) {
  void* handle = Load(module, game_folder);
  if (!handle) return {};
  auto function = reinterpret_cast<NativeFunction>(dlsym(handle, std::string(method).c_str()));
  if (!function) return {};
  const std::string argument(parameter);
  const char* result = function(argument.c_str());
  // The function has already run when a missing "Delete" makes the answer empty.
  auto release = reinterpret_cast<DeleteFunction>(dlsym(handle, "Delete"));
  if (!result || !release) return {};
  std::string copy(result);
  release(result);
  return copy;
}

}  // namespace velmora
