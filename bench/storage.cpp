// Storage benchmarks: reading a scrambled pack entry against the same bytes
// in a plain file, loading the index of a pack of 100,000 entries, and
// opening a name through the full resolution.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage/encoding.h"
#include "storage/file.h"
#include "storage/pack_archive.h"
#include "storage/pack_index.h"
#include "storage/pack_writer.h"
#include "storage/system_path.h"
#include "storage/velmora_pack_file.h"

namespace velmora {
namespace {

// Size of the single entry in each big pack and of plain.bin: 4 << 20 is 4 MiB. ReadWhole compares
// its int32_t total against this value, which fits.
constexpr size_t kEntryBytes = 4 << 20;
// Number of entries in each many pack. BM_ReadPackIndex100k checks the loaded index against this
// exact count.
constexpr int kManyEntries = 100000;

// Spreads names over 50 chapter folders with backslash separators, and the image number keeps
// every name unique; for example, i = 123 gives "bg\chapter23\image123.png".
std::string EntryName(int i) {
  return "bg\\chapter" + std::to_string(i % 50) + "\\image" + std::to_string(i) + ".png";
}

// The fixture folder, made once per process.
class Fixture {
 public:
  // The function-local static is built on the first call and destroyed at exit. Every benchmark
  // calls Get first, so the folder and packs exist before any path is set or any file is opened.
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  ~Fixture() {
    // The error_code overload keeps a failed removal from throwing during static destruction.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }

  std::filesystem::path m_dir;

 private:
  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the buffer itself, so m_dir is taken from the edited pattern.
    // Without the folder no benchmark can run, so this aborts.
    if (!mkdtemp(pattern.data())) std::abort();
    m_dir = pattern;
    // Both settings are made before any file is written or opened, since every benchmark opens its
    // files by relative name.
    SetDefaultNameEncoding(kEncodingUtf8);
    SetGameDataFolder(m_dir.string());
    std::vector<uint8_t> data(kEntryBytes);
    // Fills the data with a varying pattern rather than a constant; for example, i = 513 gives 513
    // * 131 + 1 = 67204, whose low byte is 132.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    std::ofstream(m_dir / "plain.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    std::string error;
    // Writes big2.pfs and big9.pfs, each holding the same 4 MiB as big.bin. A true return from
    // WriteFile is treated as failure.
    for (int version : {2, 9}) {
      CPackWriter writer(version);
      writer.Add("big.bin", data);
      if (writer.WriteFile((m_dir / ("big" + std::to_string(version) + ".pfs")).string(), error))
        std::abort();
    }
    // Writes many0, many2, many6 and many9.pfs, each with 100,000 one-byte entries holding the low
    // byte of i.
    for (int version : {0, 2, 6, 9}) {
      CPackWriter writer(version);
      for (int i = 0; i < kManyEntries; ++i) writer.Add(EntryName(i), {static_cast<uint8_t>(i)});
      if (writer.WriteFile((m_dir / ("many" + std::to_string(version) + ".pfs")).string(), error))
        std::abort();
    }
  }
};

// Each iteration seeks back to the start and reads in 64 KiB chunks until Read returns 0. For 4
// MiB that is 64 reads plus the final empty one, and any other total is reported as an error.
void ReadWhole(benchmark::State& state, CFile& file) {
  std::vector<uint8_t> buffer(64 << 10);
  for (auto _ : state) {
    file.Seek(0, kSeekFromStart);
    int32_t total = 0;
    while (int32_t n = file.Read(buffer.data(), static_cast<int32_t>(buffer.size()))) total += n;
    benchmark::DoNotOptimize(buffer.data());
    if (total != static_cast<int32_t>(kEntryBytes)) state.SkipWithError("short read");
  }
  // Reporting bytes per iteration makes the results show throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntryBytes);
}

void BM_ReadPlainFile(benchmark::State& state) {
  Fixture::Get();
  CFile file;
  // A nonzero return from Open is treated as failure throughout these benchmarks.
  if (file.Open("plain.bin")) return state.SkipWithError("open");
  ReadWhole(state, file);
}
BENCHMARK(BM_ReadPlainFile);

void BM_ReadPackEntry(benchmark::State& state) {
  Fixture::Get();
  SetRootPackPath("big" + std::to_string(state.range(0)) + ".pfs");
  // Clearing the cache keeps one argument's pack from being reused by the next.
  ClearPackCache();
  CVelmoraPackFile file;
  if (file.Open("big.bin")) return state.SkipWithError("open");
  ReadWhole(state, file);
}
// Version 2 is stored plain, version 9 scrambled.
BENCHMARK(BM_ReadPackEntry)->Arg(2)->Arg(9);

void BM_ReadPackIndex100k(benchmark::State& state) {
  Fixture::Get();
  const std::string path = "many" + std::to_string(state.range(0)) + ".pfs";
  for (auto _ : state) {
    std::string error;
    CPackFile::PackFileInfoPtr index = ReadPackIndexFile(path, kEncodingUtf8, &error);
    if (!index || index->m_entries.size() != kManyEntries) state.SkipWithError(error.c_str());
    state.PauseTiming();  // freeing the index is not part of loading it
    index.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadPackIndex100k)->Arg(0)->Arg(2)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

// The whole first load: the index plus probing for the 1000 patch names.
void BM_LoadPackIndexWithPatchProbe(benchmark::State& state) {
  Fixture::Get();
  const std::string path = "many" + std::to_string(state.range(0)) + ".pfs";
  for (auto _ : state) {
    // Clearing the cache in every iteration makes each GetPackIndex call a first load.
    ClearPackCache();
    CPackFile file;
    // The archive's lock is held only for the load and released when the iteration ends.
    std::lock_guard lock(CPackArchive::Get().m_lock);
    if (!file.GetPackIndex(path)) state.SkipWithError("load");
  }
}
BENCHMARK(BM_LoadPackIndexWithPatchProbe)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_OpenThroughResolution(benchmark::State& state) {
  Fixture::Get();
  SetRootPackPath("many9.pfs");
  ClearPackCache();
  CVelmoraPackFile file;
  // The first Open, outside the timed loop, loads the index, so the loop times only name
  // resolution.
  if (file.Open(EntryName(0))) return state.SkipWithError("open");  // loads the index
  int i = 0;
  for (auto _ : state) {
    if (file.Open(EntryName(i))) state.SkipWithError("open");
    // Because 7919 shares no factor with 100,000, the walk visits every entry once before
    // repeating: 0, 7919, 15838 and so on.
    i = (i + 7919) % kManyEntries;
  }
}
BENCHMARK(BM_OpenThroughResolution);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
