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
