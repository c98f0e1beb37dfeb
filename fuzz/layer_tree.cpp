// Layer tree operations driven by the input: each line is one operation on
// a tree of coloured pictures, as the layer tags would run it (create,
// properties, rename, delete, commit, a frame, listing). The tree must never
// crash, whatever the paths and values.
//   c PATH | p PATH NAME=VALUE ... | r PATH TO | d PATH | f | l

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../tests/layers/fake_layers.h"
#include "layers/layer_properties.h"
#include "layers/layer_tree.h"

namespace {

using namespace velmora;

// Skips the leading spaces, then cuts the word off at the next space. The word is consumed from
// line, so repeated calls walk the words. An empty or all-space line gives an empty word, which
// ends the property loop.
std::string_view NextWord(std::string_view& line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  const size_t end = std::min(line.find(' '), line.size());
  std::string_view word = line.substr(0, end);
  line.remove_prefix(end);
  return word;
}

}  // namespace

// Builds a fresh tree for each input, so no layers carry over from earlier inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto factory = std::make_shared<CFakeFactory>();
  CLayerTree tree(factory, nullptr, nullptr);
  const VelmoraLayerPtr& root = tree.GetRoot();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  int operations = 0;
  // The cap of 200 lines, empty ones included, bounds how long one input can run.
  while (!input.empty() && operations++ < 200) {
    const size_t end = std::min(input.find('\n'), input.size());
    std::string_view line = input.substr(0, end);
    // On a last line without a newline, end equals the input size, and the min keeps the removal
    // within bounds.
    input.remove_prefix(std::min(end + 1, input.size()));
    const std::string_view op = NextWord(line);
    const std::string path(NextWord(line));
    if (op == "c" && IsValidLayerPath(path)) {
      LayerPtr picture = factory->CreateLayer();
      picture->SetSurface(MakeSurface(3, 2, kFormatAlpha, 0xFF00FF00));
      root->SetChild(path, tree.MakeLayer(picture, true));
    } else if (op == "p") {
      CParameterMap parameters;
      // Words without '=' are skipped, and a repeated name keeps the last value given.
      for (std::string_view word = NextWord(line); !word.empty(); word = NextWord(line)) {
        const size_t eq = word.find('=');
        if (eq == std::string_view::npos) continue;
        parameters.insert_or_assign(std::string(word.substr(0, eq)),
                                    std::string(word.substr(eq + 1)));
      }
      LayerPtr layer = tree.Find(path);
      auto* velmora = dynamic_cast<CVelmoraLayer*>(layer.get());
      // Properties are applied only to a found layer of the engine's own type, and only when the
      // check reports no problems.
      if (velmora && CheckLayerProperties(parameters).empty()) {
        velmora->ApplyProperties(parameters);
        auto render = parameters.find("intermediate_render");
        // Any value other than "0", including an empty one, turns intermediate rendering on.
        if (render != parameters.end()) velmora->SetIntermediateRender(render->second != "0");
      }
    } else if (op == "r") {
      const std::string to(NextWord(line));
      LayerPtr layer = root->FindChild(path);
      // Refuses to move a layer under itself: moving "a" to "a.b" matches "a." and is refused,
      // while moving it to "ab" is allowed.
      const bool into_itself = to.size() > path.size() && to.starts_with(path + ".");
      if (layer && IsValidLayerPath(to) && !into_itself) {
        // The layer is detached from its old path before it is attached at the new one.
        root->SetChild(path, nullptr);
        root->SetChild(to, layer);
      }
    } else if (op == "d") {
      CVelmoraLayer::LayerMap below;
      // The subtree is walked before it is removed, so collection runs on layers that are about to
      // go.
      root->CollectLayers(path, below);
      root->SetChild(path, nullptr);
    } else if (op == "f") {
      tree.Commit();
      tree.UpdatePass(CMatrix2D());
      root->Render(CMatrix2D(), 1);
      root->CommitDirty();
      TRectF bounds;
      root->ExtendBounds(bounds, CMatrix2D(), false);
    } else if (op == "l") {
      CVelmoraLayer::LayerMap all;
      // An empty path collects from the root, so this lists the whole tree.
      root->CollectLayers("", all);
      (void)tree.HasChanges();
    }
  }
  return 0;
}
