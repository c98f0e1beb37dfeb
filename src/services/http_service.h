#pragma once
// IHttpService: what the engine's frame loop asks of a running HTTP request
// while the script waits for it. It knows sockets; it knows nothing of
// scripts.

namespace velmora {

class IHttpService {
 public:
  virtual ~IHttpService() = default;

  // Advances the request; true when it has finished, successfully or not.
  virtual bool Poll() = 0;
  virtual void Cancel() = 0;
};

}  // namespace velmora
