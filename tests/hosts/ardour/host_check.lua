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

local function first_region (track)
  for r in track:playlist ():region_list ():iter () do return r end
end

-- Records from the start for as long as given, every rec-enabled track.
local function roll (seconds)
  Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
  run (0.3)
  Session:maybe_enable_record (false)
  Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
  run (seconds)
  Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
  run (0.5)
  Session:disable_record (false, false)
end

-- The note-on times of a standard MIDI file, in seconds (its tempo changes
-- followed; 120 to the quarter until the first, as the file format has it
-- and as a new session's tempo is).
local function note_ons (path)
  local f = assert (io.open (path, "rb"))
  local d = f:read ("a")
  f:close ()
  local division = string.unpack (">I2", d, 13)
  local at, times = 15, {}
  while at + 8 <= #d and d:sub (at, at + 3) == "MTrk" do
    local size = string.unpack (">I4", d, at + 4)
    local i, stop, status = at + 8, at + 8 + size, 0
    local ticks, seconds, tempo = 0, 0, 500000
    local function number ()
      local v = 0
      repeat
        local b = d:byte (i)
        i = i + 1
        v = v * 128 + (b & 127)
      until b < 128
      return v
    end
    while i < stop do
      local delta = number ()
      seconds = seconds + delta * tempo / 1e6 / division
      ticks = ticks + delta
      local b = d:byte (i)
      if b >= 128 then status, i = b, i + 1 end
      if status == 0xFF then
        local kind = d:byte (i)
        i = i + 1
        local len = number ()
        if kind == 0x51 then tempo = string.unpack (">I3", d, i) end
        i = i + len
      elseif status == 0xF0 or status == 0xF7 then
        i = i + number ()
      else
        local kind, one = status & 0xF0, (status & 0xF0) == 0xC0 or (status & 0xF0) == 0xD0
        if kind == 0x90 and d:byte (i + 1) > 0 then times[#times + 1] = seconds end
        i = i + (one and 1 or 2)
      end
    end
    at = stop
  end
  table.sort (times)
  return times
end

-- Where each click of an exported 16-bit stereo WAV file starts: the first
-- sample of its left channel reaching a quarter of the click's own peak
-- (the band-limited stages ring a little ahead of it), a click a second.
local function click_fronts (path, rate)
  local f = assert (io.open (path, "rb"))
  local d = f:read ("a")
  f:close ()
  local at = d:find ("data", 13, true)
  local frames, first = string.unpack ("<I4", d, at + 4) // 4, at + 8
  local function sample (n) return math.abs (string.unpack ("<i2", d, first + 4 * n)) end
  local fronts, n = {}, 0
  while n < frames do
    if sample (n) > 327 then -- -40 dBFS: a click, or its ringing ahead
      local last, peak = math.min (frames - 1, n + rate // 100), 0
      for k = n, last do peak = math.max (peak, sample (k)) end
      local k = n
      while sample (k) < peak / 4 do k = k + 1 end
      fronts[#fronts + 1] = k
      n = n + rate // 2 -- past its ringing
    else
      n = n + 1
    end
  end
  return fronts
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
elseif phase == "userpreset" then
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
elseif phase == "hits" then
  -- The dummy engine's "Engine Pulse" input: a click once a second, recorded
  -- onto the track; a ringing filter in front of the strip makes each click
  -- a short 1 kHz burst the hit engine hears (burst.lua).
  AudioEngine:stop (false)
  AudioEngine:set_backend ("None (Dummy)", "", "")
  AudioEngine:set_device_name ("Engine Pulse")
  AudioEngine:start (false)
  local s = create_session (dir .. "-hits", "hits", 48000)
  assert (s, "no session")
  local tl = Session:new_audio_track (1, 2, nil, 1, "Mic", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local track = tl:front ()
  track:input ():disconnect_all (nil)
  track:input ():audio (0):connect ("system:capture_1")
  track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
  roll (3.2)
  track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
  track:input ():disconnect_all (nil)
  local take = first_region (track)
  local length = take:length ():samples ()

  local burst = ARDOUR.LuaAPI.new_luaproc (Session, "Host Check Burst")
  assert (not burst:isnil (), "no burst filter")
  track:add_processor_by_index (burst, 0, nil, true)
  local proc = ARDOUR.LuaAPI.new_plugin (Session, ids[format], types[format], "")
  assert (not proc:isnil (), "the plug-in does not load")
  track:add_processor_by_index (proc, 1, nil, true)
  run (1)

  -- What the strip hears, bounced, for the renderer to hear too.
  local heard = track:bounce_range (0, length, ARDOUR.InterThreadInfo (), burst, true, "")

  -- The strip's MIDI output into a MIDI track that records it.
  local ml = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
                                     false, ARDOUR.PluginInfo (), nil, nil, 1, "Hits", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local hits = ml:front ()
  hits:input ():disconnect_all (nil)
  track:output ():midi (0):connect (hits:input ():midi (0):name ())
  hits:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
  roll (length / 48000 + 0.2)
  local recorded = first_region (hits)
  Session:save_state ("", false, false, false, false, false) -- (the recorded MIDI file written out whole)
  local heard_path = heard:source (0):to_filesource ():path ()
  local rendered = dir .. "-hits/rendered.mid"
  os.execute (string.format ("'%s' --midi '%s' '%s' >/dev/null 2>&1", HOST_CHECK_RENDER, rendered, heard_path))
  local ours, theirs = {}, note_ons (rendered)
  if recorded then
    local offset = recorded:position ():samples () / 48000
    for _, t in ipairs (note_ons (recorded:source (0):to_filesource ():path ())) do ours[#ours + 1] = t + offset end
  end
  say ("MIDI track notes", #ours)
  local worst = 0
  for k, t in ipairs (ours) do worst = math.max (worst, math.abs (t - (theirs[k] or math.huge))) end
  say ("MIDI track notes off the renderer's", string.format ("%.0f samples at most", worst * 48000))
  say ("MIDI track notes as the renderer's, each within a block", (#ours > 0 and #ours == #theirs and worst * 48000 <= 512) and "yes" or "no")

  close_session ()
elseif phase == "export" then
  -- The session of clicks exported with the strip working and with it
  -- bypassed in the host (deactivated): every click starts at the same
  -- sample in both, the strip's latency made up by the host, with the
  -- linear-phase EQ too.
  local s = load_session (dir .. "-hits", "hits")
  assert (s, "the session does not open")
  local track = Session:route_by_name ("Mic"):to_track ()
  local proc = track:nth_plugin (1)
  assert (not proc:isnil (), "no plug-in on the track")
  local pi = proc:to_insert ()
  local plug = pi:plugin (0)
  local length = first_region (track):length ():samples ()
  run (1)
  local lineareq = controls (plug)["Linear Phase EQ"]
  local function export (name)
    local e = Session:simple_export ()
    e:set_name (name)
    e:set_folder (dir .. "-hits/export")
    e:set_range (0, length)
    e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348") -- "WAV @ session-rate", 16 bit
    local done = e:check_outputs () and e:run_export ()
    e = nil
    collectgarbage ()
    if not done then return {} end
    return click_fronts (dir .. "-hits/export/" .. name .. ".wav", 48000)
  end
  for _, eq in ipairs ({ { 0, "" }, { 1, " with the linear-phase EQ" } }) do
    if lineareq then ARDOUR.LuaAPI.set_plugin_insert_param (pi, lineareq.i, eq[1]) end
    proc:activate ()
    run (0.5)
    local active = export ("active" .. eq[1])
    proc:deactivate ()
    run (0.5)
    local bypassed = export ("bypassed" .. eq[1])
    local worst = #active > 0 and #active == #bypassed and 0 or math.huge
    for k, front in ipairs (bypassed) do worst = math.max (worst, math.abs ((active[k] or math.huge) - front)) end
    say ("export's clicks" .. eq[2], #active)
    say ("export's clicks off the bypassed one's" .. eq[2], worst == math.huge and "not lined up" or (string.format ("%d samples", worst)))
  end
  proc:activate ()
  -- Ardour's objects let go while the session stands: a track the script
  -- still held when the session closed was destroyed after it, at exit,
  -- reading the freed session (memcheck: invalid reads in IO::~IO).
  track, proc, pi, plug = nil, nil, nil, nil
  collectgarbage ()
  close_session ()
end
