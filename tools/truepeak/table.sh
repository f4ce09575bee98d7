#!/usr/bin/env bash
# The true peak of real beatbox through the strip at its defaults, pushed
# by the input gain (0, +6, +12, +18 dB), at 44.1 and 48 kHz, as four meters
# read the written file: the renderer's own summary (the higher of BS.1770-4's
# 48-tap interpolator and its own long sinc at eight times the rate; before
# that, the standard's alone), eight times oversampling (sox's `rate -v`, its band to 95 %
# of Nyquist), ffmpeg's ebur128 true peak, and a long windowed sinc (sox's
# `rate -v -b 99.7`: Kaiser-windowed, its band to 99.7 % of Nyquist). Each
# figure is the larger of the two takes' (each take resampled to the other
# rate for that rate's rows), in dBTP; the limiter's ceiling is -1 dBTP.
#
#   tools/truepeak/table.sh [build/tools/render/voxtram-render] [../shared/beatbox]
#
# Installs sox and ffmpeg (Debian's) when they are missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
render="${1:-$root/build/tools/render/voxtram-render}"
folder="${2:-${VOXTRAM_BEATBOX_DIR:-$root/../shared/beatbox}}"
takes=(BEA/BeaI2.flac MAF/MafI2.flac)

missing=()
for p in sox ffmpeg; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    echo "Installing: ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

[ -x "$render" ] || { echo "no renderer at $render (cmake --build build --target voxtram-render)" >&2; exit 2; }
[ -d "$folder" ] || { echo "no beatbox recordings at $folder" >&2; exit 2; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

soxPeak() # file, extra rate options
{
    local rate
    rate="$(soxi -r "$1")"
    sox "$1" -n rate "${@:2}" $((8 * rate)) stats 2>&1 | awk '/Pk lev dB/ { print $4 }'
}

ffmpegPeak()
{
    ffmpeg -nostats -hide_banner -i "$1" -af ebur128=peak=true -f null - 2>&1 | awk '/True peak:/ { getline; print $2 }'
}

larger() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 > a + 0) ? b : a }'; }

echo "| rate | push | renderer's summary | 8x oversampling (sox) | ffmpeg ebur128 | long windowed sinc (sox, 99.7 %) |"
echo "|---|---|---|---|---|---|"

for rate in 44100 48000; do
    for take in "${takes[@]}"; do
        sox "$folder/$take" -b 24 "$scratch/$(basename "$take" .flac)-$rate.wav" rate -v "$rate"
    done

    for push in 0 6 12 18; do
        standard="" eight="" ebur="" sinc=""

        for take in "${takes[@]}"; do
            in="$scratch/$(basename "$take" .flac)-$rate.wav" out="$scratch/out.wav"
            summary="$("$render" "$in" "$out" --force --bits 24 --set "inputgain=${push}dB" 2>&1)"
            standard="$(larger "$standard" "$(grep -o -E 'true peak [-0-9.inf]+ dBTP' <<<"$summary" | awk '{ print $3 }')")"
            eight="$(larger "$eight" "$(soxPeak "$out" -v)")"
            ebur="$(larger "$ebur" "$(ffmpegPeak "$out")")"
            sinc="$(larger "$sinc" "$(soxPeak "$out" -v -b 99.7)")"
        done

        echo "| $rate | +$push dB | $standard | $eight | $ebur | $sinc |"
    done
done
