ardour {
	["type"]    = "dsp",
	name        = "Host Check Burst",
	category    = "Utility",
	license     = "MIT",
	author      = "VOXTRAM",
	description = [[Rings every click of its input into a short 1 kHz burst (10 ms decay): a hit the strip's hit engine hears]]
}

function dsp_ioconfig () return { { audio_in = 1, audio_out = 1 } } end

local a1, a2, y1, y2 = 0, 0, 0, 0

function dsp_init (rate)
	local r, w = math.exp (-1 / (0.01 * rate)), 2 * math.pi * 1000 / rate
	a1, a2 = 2 * r * math.cos (w), -r * r
end

function dsp_run (ins, outs, n_samples)
	local x, y = ins[1]:array (), outs[1]:array ()
	for i = 1, n_samples do
		local v = 0.3 * x[i] + a1 * y1 + a2 * y2
		y2, y1 = y1, v
		y[i] = v
	end
end
