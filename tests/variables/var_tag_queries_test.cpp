// The var tag's queries of the screen, text, layers, sound and fonts.
#include "var_tag_fixture.h"

namespace velmora {
namespace {

// Each query runs twice, once without and once with an id, under both facade settings. After every
// pair the store must hold no variables at all, so no query may leave a partial record when its
// subsystem cannot answer.
TEST_F(VarTagTest, QueriesWriteNothingWhileTheirSubsystemIsMissing) {
  const char* systems[] = {"screen_width",
                           "screen_height",
                           "fullscreen",
                           "minimize",
                           "get_message_layer_width",
                           "get_message_layer_height",
                           "get_message_layer_line_width",
                           "get_message_tags",
                           "get_backlog_size",
                           "get_backlog_tags",
                           "get_layer_info",
                           "get_sound_info",
                           "get_font"};
  // No facade at all, then facades that answer "not available".
  for (const bool facades : {false, true}) {
    // The flag is switched before the inner loop, so one fixture tries every query against both
    // hosts, and the count check also relies on the first pass having written nothing.
    m_host.m_facades = facades;
    for (const char* system : systems) {
      Run({{"name", "q"}, {"system", system}});
      Run({{"name", "q"}, {"system", system}, {"id", "x"}});
      EXPECT_EQ(m_host.m_variables.GetCount(), 0u) << system << " facades " << facades;
    }
  }
  // Reports are checked only once, at the end: a missing subsystem must stay silent rather than
  // warn.
  EXPECT_TRUE(TakeReports().empty());
}

// Unlike the queries above, os needs nothing set on the fake host and still writes a value.
TEST_F(VarTagTest, OsAnswersTheDesktopName) {
  Run({{"name", "os"}, {"system", "os"}});
  EXPECT_EQ(Get("os"), "windows");
}

TEST_F(VarTagTest, ScreenAndMessageLayer) {
  // The four fields map to width, height, full-screen flag and minimized flag, in the order the
  // expected "1280", "720", "1", "0" show.
  m_host.m_stage.screen = CScreenState{1280, 720, true, false};
  // The metrics are doubles but the tag writes integers: 640.9 becomes 640 and -12.7 becomes -12
  // (toward zero; flooring would give -13). 1e12 does not fit 32 bits, so it is clamped to
  // 2147483647.
  m_host.m_text.metrics = CMessageLayerMetrics{640.9, -12.7, 1e12};
  const std::pair<const char*, const char*> cases[] = {
      {"screen_width", "1280"},
      {"screen_height", "720"},
      {"fullscreen", "1"},
      {"minimize", "0"},
      {"get_message_layer_width", "640"},
      {"get_message_layer_height", "-12"},             // toward zero
      {"get_message_layer_line_width", "2147483647"},  // clamped
  };
  // Every case writes the same name q, and each Run overwrites it, so the check must follow each
  // Run.
  for (const auto& [system, expected] : cases) {
    Run({{"name", "q"}, {"system", system}});
    EXPECT_EQ(Get("q"), expected) << system;
  }
}

// get_message_tags writes the tags of the layer named by id as an array. allfont=1 puts the
// layer's font tags first, so one font tag plus two tags gives three elements.
TEST_F(VarTagTest, MessageAndBacklogTags) {
  m_host.m_text.font_tags = {"[font size=20]"};
  m_host.m_backlog.font_tags = {"[font size=20]"};
  m_host.m_text.tags["message0"] = {"[ruby text=a]", "[r]"};
  Run({{"name", "m"}, {"system", "get_message_tags"}, {"id", "message0"}});
  EXPECT_EQ(GetArray("m"), (std::vector<std::string>{"[ruby text=a]", "[r]"}));
  Run({{"name", "m"}, {"system", "get_message_tags"}, {"id", "message0"}, {"allfont", "1"}});
  EXPECT_EQ(GetArray("m"), (std::vector<std::string>{"[font size=20]", "[ruby text=a]", "[r]"}));
  // An unknown layer id writes nothing, not an empty array, so n.size stays absent.
  Run({{"name", "n"}, {"system", "get_message_tags"}, {"id", "message9"}});
  EXPECT_EQ(Get("n.size"), std::nullopt);

  // In the first test these backlog queries wrote nothing. Here available is raised first so that
  // they answer.
  m_host.m_backlog.available = true;
  m_host.m_backlog.pages = {{"[p0]"}, {"[p1a]", "[p1b]"}};
  // The size is the page count, 2, not the number of tags, which is 3.
  Run({{"name", "size"}, {"system", "get_backlog_size"}});
  EXPECT_EQ(Get("size"), "2");
  Run({{"name", "b"}, {"system", "get_backlog_tags"}, {"page", "1"}, {"allfont", "0"}});
  EXPECT_EQ(GetArray("b"), (std::vector<std::string>{"[p1a]", "[p1b]"}));
  // Out-of-range pages write nothing: 2 equals the page count, -1 is negative, and 99999999999
  // does not fit 32 bits. c is deleted each round so that an earlier result cannot satisfy the
  // check.
  for (const char* page : {"2", "-1", "99999999999"}) {
    m_host.m_variables.Delete("c");
    Run({{"name", "c"}, {"system", "get_backlog_tags"}, {"page", page}});
    EXPECT_EQ(Get("c.size"), std::nullopt) << page;
  }
  // The non-numeric page "x9" parses as 0, so it selects the first page.
  Run({{"name", "c"}, {"system", "get_backlog_tags"}, {"page", "x9"}});  // atoi: page 0
  EXPECT_EQ(GetArray("c"), std::vector<std::string>{"[p0]"});
}

// Both layers share every field except id and left, so the checks below tell them apart by those
// two alone.
CLayerInfo MakeLayer(std::string id, double left) {
  CLayerInfo layer;
  layer.id = std::move(id);
  layer.left = left;
  layer.top = -0.5;
  layer.width = 100.75;
  layer.height = 50;
  layer.alpha = 255;
  layer.xscale = 100;
  layer.yscale = 200;
  layer.rotate = 45.9;
  layer.layermode = 3;
  layer.negative = true;
  layer.colormultiply = 0xFFFFFFFFu;
  layer.visible = true;
  return layer;
}

// Fractional fields are truncated: top -0.5 gives 0, width 100.75 gives 100, left -2.5 gives -2
// and rotate 45.9 gives 45. colormultiply 0xFFFFFFFF is written as a signed 32-bit value, so it
// reads back as -1.
TEST_F(VarTagTest, GetLayerInfo) {
  m_host.m_stage.layers =
      std::vector<CLayerInfo>{MakeLayer("bg", 1.9), MakeLayer("fg.chara", -2.5)};
  Run({{"name", "l"}, {"system", "get_layer_info"}, {"id", "fg.chara"}});
  const std::pair<const char*, const char*> record[] = {
      {"l.left", "-2"},     {"l.top", "0"},      {"l.width", "100"},   {"l.height", "50"},
      {"l.alpha", "255"},   {"l.xscale", "100"}, {"l.yscale", "200"},  {"l.rotate", "45"},
      {"l.layermode", "3"}, {"l.negative", "1"}, {"l.grayscale", "0"}, {"l.colormultiply", "-1"},
      {"l.visible", "1"},
  };
  for (const auto& [name, expected] : record) EXPECT_EQ(Get(name), expected) << name;
  // With an id, the record is written flat under the name and leaves out the id. The list and map
  // forms below do include it.
  EXPECT_EQ(Get("l.id"), std::nullopt);

  // An unknown id writes no fields at all.
  Run({{"name", "none"}, {"system", "get_layer_info"}, {"id", "missing"}});
  EXPECT_EQ(Get("none.left"), std::nullopt);

  // Without an id, every layer is written as name.N.* in the host's order, with name.size holding
  // the count.
  Run({{"name", "all"}, {"system", "get_layer_info"}});
  EXPECT_EQ(Get("all.size"), "2");
  EXPECT_EQ(Get("all.0.id"), "bg");
  EXPECT_EQ(Get("all.0.left"), "1");
  EXPECT_EQ(Get("all.1.id"), "fg.chara");
  EXPECT_EQ(Get("all.1.visible"), "1");

  // style=map keys each record by its layer id rather than its index. The id "fg.chara" contains a
  // dot, so its fields appear as map.fg.chara.left. Numeric keys are absent, but size is still
  // written.
  Run({{"name", "map"}, {"system", "get_layer_info"}, {"style", "map"}});
  EXPECT_EQ(Get("map.size"), "2");
  EXPECT_EQ(Get("map.bg.id"), "bg");
  EXPECT_EQ(Get("map.fg.chara.left"), "-2");
  EXPECT_EQ(Get("map.0.id"), std::nullopt);
}

TEST_F(VarTagTest, GetSoundInfo) {
  m_host.m_sound.music = CSoundInfo{"", true, 800, -100};
  m_host.m_sound.effects =
      std::vector<CSoundInfo>{{"se1", false, 1000, 0}, {"voice", true, 500, 250}};
  // id selects an effect by its id. voice is playing with gain 500 and pan 250.
  Run({{"name", "s"}, {"system", "get_sound_info"}, {"id", "voice"}});
  EXPECT_EQ(Get("s.playing"), "1");
  EXPECT_EQ(Get("s.gain"), "500");
  EXPECT_EQ(Get("s.pan"), "250");
  // For an unknown id only playing=0 is written; gain and pan stay absent.
  Run({{"name", "m"}, {"system", "get_sound_info"}, {"id", "nothing"}});
  EXPECT_EQ(Get("m.playing"), "0");
  EXPECT_EQ(Get("m.gain"), std::nullopt);

  // Without an id, the music fields sit at the top of the name (all.playing, all.gain, all.pan),
  // and the effects follow as the array all.N with all.size.
  Run({{"name", "all"}, {"system", "get_sound_info"}});
  const std::pair<const char*, const char*> expected[] = {
      {"all.playing", "1"},   {"all.gain", "800"},   {"all.pan", "-100"},
      {"all.size", "2"},      {"all.0.id", "se1"},   {"all.0.playing", "0"},
      {"all.0.gain", "1000"}, {"all.1.id", "voice"}, {"all.1.pan", "250"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(Get(name), value) << name;
}

// The expected lists show that names are deduplicated and sorted by byte value, so the multi-byte
// name sorts after "Zeta". Names starting with "@" appear only with vertical=1, and monospace=1
// keeps only families flagged true. Explicit "0" flags act like absent ones.
TEST_F(VarTagTest, GetFont) {
  // "ＭＳ ゴシック" style names: full-width letters in UTF-8.
  const std::string gothic = "\xEF\xBC\xAD\xEF\xBC\xB3 Gothic";
  m_host.m_fonts.families = std::vector<CFontFamily>{
      {"Sans", false}, {"@Sans", false}, {"Mono", true},  {gothic, true},
      {"Sans", false}, {"@Mono", true},  {"Zeta", false}, {"Alpha", false},
  };
  struct Case {
    std::vector<Parameter> flags;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{}, {"Alpha", "Mono", "Sans", "Zeta", gothic}},
      {{{"monospace", "1"}}, {"Mono", gothic}},
      {{{"vertical", "1"}}, {"@Mono", "@Sans"}},
      {{{"vertical", "1"}, {"monospace", "1"}}, {"@Mono"}},
      {{{"vertical", "0"}, {"monospace", "0"}}, {"Alpha", "Mono", "Sans", "Zeta", gothic}},
  };
  // f is deleted first so that a case writing nothing cannot pass on the previous case's f.size.
  for (const Case& c : cases) {
    m_host.m_variables.Delete("f");
    CScriptBlock::Parameters map{{"name", "f"}, {"system", "get_font"}};
    for (const Parameter& flag : c.flags) map.insert(flag);
    m_tag.Execute(CScriptBlock("var", map, 1));
    EXPECT_EQ(GetArray("f"), c.expected);
  }
  // Names come in the script encoding.
  m_host.m_encoding = kEncodingShiftJis;
  // With Shift_JIS as the script encoding the UTF-8 name is converted before it is written. The
  // monospace list is Mono and then that name, so sj.1 holds the converted bytes.
  Run({{"name", "sj"}, {"system", "get_font"}, {"monospace", "1"}});
  EXPECT_EQ(Get("sj.1"), "\x82\x6C\x82\x72 Gothic");
}

}  // namespace
}  // namespace velmora
