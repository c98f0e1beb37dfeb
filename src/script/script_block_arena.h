#pragma once
// CScriptBlockArena: makes the blocks of one script, and their parameter
// storage, in one memory arena instead of one heap allocation each. A block
// is handed out as an ordinary ScriptBlockPtr that shares ownership of the
// whole store (the aliasing form of shared_ptr), so holders keep their block
// alive exactly as before; the blocks go when the last of them is let go.
// Parsing and loading a script of hundreds of thousands of blocks then costs
// a few dozen allocations for the blocks, and freeing it is as cheap.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "script/script_block.h"
#include "storage/memory_arena.h"

namespace velmora {

class CScriptBlockArena {
 public:
  CScriptBlockArena() = default;

  template <class... Args>
  ScriptBlockPtr Make(Args&&... args) {
    return ScriptBlockPtr(m_store, New(std::forward<Args>(args)...));
  }
  // A block named `name` whose parameters keep the arena storage they were
  // made with (NewParameters).
  ScriptBlockPtr MakeWith(std::string name, CScriptBlock::Parameters&& parameters, int32_t line) {
    CScriptBlock* block = New(std::move(name), line);
    block->GetParameters().Adopt(std::move(parameters));
    return ScriptBlockPtr(m_store, block);
  }
  // An empty parameter map with room for `capacity` pairs in the arena.
  CScriptBlock::Parameters NewParameters(size_t capacity) {
    if (!m_store) NewChunk();
    return CScriptBlock::Parameters(m_store->arena, capacity);
  }

 private:
  struct TChunk {
    CScriptBlock* blocks = nullptr;
    size_t count = 0;
    size_t capacity = 0;
  };
  // The arena and the blocks made in it; destroys them when let go.
  struct TStore {
    CMemoryArena arena;
    std::vector<TChunk> chunks;
    TStore() = default;
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;
    ~TStore() {
      for (const TChunk& chunk : chunks) {
        for (size_t i = 0; i < chunk.count; ++i) chunk.blocks[i].~CScriptBlock();
      }
    }
  };

  template <class... Args>
  CScriptBlock* New(Args&&... args) {
    if (!m_store || m_store->chunks.back().count == m_store->chunks.back().capacity) NewChunk();
    TChunk& chunk = m_store->chunks.back();
    CScriptBlock* block = new (chunk.blocks + chunk.count) CScriptBlock(std::forward<Args>(args)...);
    ++chunk.count;
    return block;
  }

  void NewChunk() {
    if (!m_store) m_store = std::make_shared<TStore>();
    const size_t capacity = m_store->chunks.empty() ? 64 : std::min<size_t>(
        m_store->chunks.back().capacity * 2, 4096);
    void* memory = m_store->arena.Allocate(capacity * sizeof(CScriptBlock), alignof(CScriptBlock));
    m_store->chunks.push_back(TChunk{static_cast<CScriptBlock*>(memory), 0, capacity});
  }

  std::shared_ptr<TStore> m_store;
};

}  // namespace velmora
