-- Lua functions of the Velmora demo, loaded by main.iet.

-- The title buttons answer their pointer events here: an event that carries
-- "hover" fades the button's highlighted picture in or out. Answering 1
-- tells the engine the event has been handled.
function install(e, p)
  e:setEventFilter(function(engine, name, params)
    if params.hover == nil then return 0 end
    local from, to = "0", "255"
    if params.on == "0" then from, to = "255", "0" end
    engine:tag({"lytween", id = params.hover, param = "alpha", from = from, to = to, time = "150"})
    return 1
  end)
  -- The line being read, for the save menu: what the page printed since it
  -- began, kept in f.line behind a "|" (a variable never set reads as "0").
  -- The menu's own texts are not part of it.
  local function reading(engine)
    local menu = engine:var("t.menu")
    return menu ~= "save" and menu ~= "load"
  end
  e:setTagFilter({
    print = function(engine, params)
      if reading(engine) then
        engine:tag({"var", name = "f.line", data = "|" .. line(engine) .. (params.data or "")})
      end
      return 0
    end,
    rp = function(engine, params)
      if reading(engine) then engine:tag({"var", name = "f.line", data = "|"}) end
      return 0
    end,
  })
end

-- The text of f.line (see install).
function line(e)
  local kept = e:var("f.line")
  if kept:sub(1, 1) ~= "|" then return "" end
  return kept:sub(2)
end

-- At a save into slot t.slot: the date and the line being read, cut to 14
-- characters, kept in global variables for the slot's button.
function keepslot(e, p)
  local slot = "g.slot" .. e:var("t.slot")
  e:tag({"var", name = "t.d", system = "date"})
  local function field(name) return tonumber(e:var("t.d." .. name)) or 0 end
  e:tag({"var", name = slot .. "date", data = string.format("%04d/%02d/%02d %02d:%02d",
    field("year"), field("month"), field("day"), field("hour"), field("minute"))})
  local text = line(e)
  e:tag({"var", name = "t.n", system = "length", source = text, mode = "1"})
  if (tonumber(e:var("t.n")) or 0) > 14 then
    e:tag({"var", name = "t.cut", system = "substr", source = text, position = "0",
           length = "13", mode = "1"})
    text = e:var("t.cut") .. "…"
  end
  e:tag({"var", name = slot .. "line", data = text})
end

-- The date and line of slot p.n for its button, in t.sdate and t.sline.
function slotinfo(e, p)
  local slot = "g.slot" .. (p.n or "")
  e:tag({"var", name = "t.sdate", data = e:var(slot .. "date")})
  e:tag({"var", name = "t.sline", data = e:var(slot .. "line")})
end

-- The closing line of the story, by the route the player chose.
function farewell(e, p)
  local lines = {
    ["1"] = "星はいつでもそこにある。また見上げに来てね。",
    ["2"] = "お茶が冷めないうちに、また遊びに来てね。",
  }
  local text = lines[e:var("f.route")] or "また会おうね。"
  e:tag({"var", name = "t.farewell", data = text})
end
