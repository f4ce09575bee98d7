io.stdout:setvbuf ("no")
-- VOXTRAM as an Ardour user sees it, in one format (ardour7-lua; see
-- host_check.sh): the controls right after insert, every choice's menu,
-- the presets listed and what each sets, a user preset saved and loaded,
-- and the controls after the session is saved and opened again.
-- Each line printed is one finding, "key: value", for the shell to hold.

local format, dir = HOST_CHECK_FORMAT, HOST_CHECK_DIR
local types = { LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 }
local ids = { LV2 = "https://voxtram.org/plugins/voxtram", VST3 = "ABCDEF019182FAEB5678746D56787431" }
local watched = { "Output Gain", "Output Target", "Venue", "Reverb Damping", "Beast Mode", "Microphone", "Gate" }

local function say (key, value) print ("check " .. format .. " " .. key .. ": " .. tostring (value)) end

local function plugin_of (route)
  local proc = route:nth_plugin (0)
  assert (not proc:isnil (), "no plug-in on the track")
  return proc, proc:to_insert (), proc:to_insert ():plugin (0)
end

-- The plug-in's input controls by label: parameter number and descriptor.
local function controls (plug)
  local found = {}
  for i = 0, plug:parameter_count () - 1 do
    local n, ok = plug:nth_parameter (i, true)
    if plug:parameter_is_input (n) then
      local _, pd = plug:get_parameter_descriptor (n, ARDOUR.ParameterDescriptor ())
      found[plug:parameter_label (n)] = { i = i, n = n, desc = pd[2] }
    end
  end
  return found
end

local function value (pi, entry) return (ARDOUR.LuaAPI.get_plugin_insert_param (pi, entry.i, true)) end

local function show (pi, plug, moment)
  local c = controls (plug)
  for _, label in ipairs (watched) do
    if c[label] then
      say (moment .. " " .. label, string.format ("%g", value (pi, c[label])))
    else
      say (moment .. " " .. label, "no such control")
    end
  end
end

local function menus (plug)
  local c, count, lists, labels = controls (plug), 0, 0, {}
  for label, entry in pairs (c) do
    count = count + 1
    if entry.desc.enumeration then
      lists = lists + 1
      local points = {}
      for name, value in pairs (ARDOUR.LuaAPI.desc_scale_points (entry.desc)) do points[#points + 1] = name end
      labels[label] = #points
    end
  end
  say ("controls", count)
  say ("menus", lists)
  for _, label in ipairs ({ "Beast Mode", "Microphone", "Output Target", "Venue" }) do
    say ("menu " .. label, labels[label] and (labels[label] .. " entries") or "not a menu")
  end
end

local function run (seconds)
  -- Let the engine run a little so that the plug-in's messages reach the host.
  local until_ms = ARDOUR.LuaAPI.monotonic_time () + seconds * 1000000
  while ARDOUR.LuaAPI.monotonic_time () < until_ms do ARDOUR.LuaAPI.usleep (20000) end
end

local phase = HOST_CHECK_PHASE
if phase == "insert" then
  local s = create_session (dir, "hostcheck", 48000)
  assert (s, "no session")
  local tl = Session:new_audio_track (1, 2, nil, 1, "Mic", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local track = tl:front ()
  local proc = ARDOUR.LuaAPI.new_plugin (Session, ids[format], types[format], "")
  assert (not proc:isnil (), "the plug-in does not load")
  track:add_processor_by_index (proc, 0, nil, true)
  run (1)
  local _, pi, plug = plugin_of (track)
  show (pi, plug, "after insert")
  menus (plug)
  say ("latency", proc:signal_latency ())
  local ok, midi = pcall (function () return pi:natural_output_streams ():n_midi () end)
  say ("MIDI outputs", ok and midi or "unknown")
  local lineareq = controls (plug)["Linear Phase EQ"]
  if lineareq then
    ARDOUR.LuaAPI.set_plugin_insert_param (pi, lineareq.i, 1)
    run (0.5)
    say ("latency with the linear-phase EQ", proc:signal_latency ())
    ARDOUR.LuaAPI.set_plugin_insert_param (pi, lineareq.i, 0)
    run (0.5)
  end

  local presets = plug:get_info ():get_presets (false)
  for p in presets:iter () do say ("preset listed", p.label .. (p.user and " (user)" or "")) end
  -- (a VST3 host lists the programs of the instance; the scan's list holds only files)
  for _, name in ipairs ({ "Veduver Uzuvo", "Defaults" }) do
    local p = plug:preset_by_label (name)
    if p and p.valid then
      plug:load_preset (p)
      run (0.5)
      show (pi, plug, "after preset " .. name)
    else
      say ("preset " .. name, "not listed")
    end
  end

  local c = controls (plug)
  local out = c["Output Gain"]
  if out then ARDOUR.LuaAPI.set_plugin_insert_param (pi, out.i, format == "VST3" and 0.4 or -7.5) end
  run (0.5)
  Session:save_state ("", false, false, false, false, false)
  close_session ()
elseif phase == "reopen" then
  local s = load_session (dir, "hostcheck")
  assert (s, "the session does not open")
  run (1)
  local track = Session:route_by_name ("Mic")
  local _, pi, plug = plugin_of (track)
  show (pi, plug, "after reopen")
  close_session ()
else
  local s = load_session (dir, "hostcheck")
  assert (s, "the session does not open")
  run (0.5)
  local _, pi, plug = plugin_of (Session:route_by_name ("Mic"))
  plug:remove_preset ("hostcheck-mine")
  -- A user preset: saved with the gate moved, loaded back after moving it again.
  local c = controls (plug)
  local gate = c["Gate"]
  if gate then
    ARDOUR.LuaAPI.set_plugin_insert_param (pi, gate.i, 0.7)
    run (0.3)
    local saved = plug:save_preset ("hostcheck-mine")
    say ("user preset saved", saved.valid)
    ARDOUR.LuaAPI.set_plugin_insert_param (pi, gate.i, 0.2)
    run (0.3)
    plug:load_preset (saved)
    run (0.5)
    say ("user preset loaded, Gate", string.format ("%g", value (pi, gate)))
    plug:remove_preset ("hostcheck-mine")
  end
  close_session ()
end
