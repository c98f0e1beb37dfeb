#pragma once
// CScriptBlockArena: makes the blocks of one script, and their parameter
// storage, in the script's memory arena (CMemoryArena) instead of one heap
// allocation each. A block is handed out as an ordinary ScriptBlockPtr that
// shares ownership of the whole store (the aliasing form of shared_ptr), so
// holders keep their block alive exactly as before; the blocks go when the
// last of them is let go. The block list and label table can live in the
// same arena (GetArena). Parsing and loading a script of hundreds of
// thousands of blocks then costs a few allocations, and freeing it is as
// cheap.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "script/script_block.h"
#include "storage/memory_arena.h"

namespace velmora {

class CScriptBlockArena {
 public:
  // `expected` is about how many bytes the script's blocks will take.
  explicit CScriptBlockArena(size_t expected = 0) : m_expected(expected) {}

  template <class... Args>
  ScriptBlockPtr Make(Args&&... args) {
    return ScriptBlockPtr(m_store, New(std::forward<Args>(args)...));
  }
  // A block named `name` whose parameters keep the storage they were made
  // with (NewParameters).
  ScriptBlockPtr MakeWith(std::string name, CScriptBlock::Parameters&& parameters, int32_t line) {
    CScriptBlock* block = New(std::move(name), line);
    block->GetParameters().Adopt(std::move(parameters));
    return ScriptBlockPtr(m_store, block);
  }
  // An empty parameter map with room for `capacity` pairs in the store.
  CScriptBlock::Parameters NewParameters(size_t capacity) {
    using Pair = CScriptBlock::Parameters::value_type;
    if (capacity == 0) return {};
    void* storage = Store().arena->Allocate(capacity * sizeof(Pair), alignof(Pair));
    return CScriptBlock::Parameters(CScriptBlock::Parameters::TBorrow{}, storage, capacity);
  }
  // The arena the blocks are made in, for the containers that hold them.
  const std::shared_ptr<CMemoryArena>& GetArena() { return Store().arena; }

 private:
  struct TChunk {
    CScriptBlock* blocks = nullptr;
    size_t count = 0;
    size_t capacity = 0;
  };
  // The blocks made in the arena; destroys them when let go.
  struct TStore {
    std::shared_ptr<CMemoryArena> arena;
    std::vector<TChunk> chunks;
    explicit TStore(size_t expected) : arena(std::make_shared<CMemoryArena>(expected)) {}
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;
    ~TStore() {
      for (const TChunk& chunk : chunks) {
        for (size_t i = 0; i < chunk.count; ++i) chunk.blocks[i].~CScriptBlock();
      }
    }
  };

  TStore& Store() {
    if (!m_store) [[unlikely]] CreateStore();
    return *m_store;
  }
  void CreateStore() { m_store = std::make_shared<TStore>(m_expected); }

  template <class... Args>
  CScriptBlock* New(Args&&... args) {
    TStore& store = Store();
    if (store.chunks.empty() || store.chunks.back().count == store.chunks.back().capacity) {
      NewChunk(store);
    }
    TChunk& chunk = store.chunks.back();
    CScriptBlock* block = new (chunk.blocks + chunk.count) CScriptBlock(std::forward<Args>(args)...);
    ++chunk.count;
    return block;
  }

  static void NewChunk(TStore& store) {
    const size_t capacity =
        store.chunks.empty() ? 64 : std::min<size_t>(store.chunks.back().capacity * 2, 4096);
    void* memory = store.arena->Allocate(capacity * sizeof(CScriptBlock), alignof(CScriptBlock));
    store.chunks.push_back(TChunk{static_cast<CScriptBlock*>(memory), 0, capacity});
  }

  size_t m_expected;
  std::shared_ptr<TStore> m_store;
};

}  // namespace velmora
