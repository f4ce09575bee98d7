/*
 * Holds the overlay's wording as compile-time constants, with no code of its own. Two arrays of
 * title and description pairs make up the guide, and one string with line breaks makes up the
 * changelog. Being inline constexpr, they can be included from several source files and still be
 * one object each. The figures quoted in them are plain text, so a changed range or default
 * elsewhere must be carried over by hand.
 */
#pragma once

// The INFO overlay's texts: the control guide's entries and the changelog.

namespace voxtram::guide
{
// Both pointers refer to string literals, which live as long as the program, so nothing here has
// to be freed or copied to stay valid.
struct Entry
{
    const char* title;
    const char* description;
};

// The length is deduced from the initialiser, so loop over the array instead of relying on a fixed
// count. Neighbouring literals are joined by the compiler, which is how the long description spans
// lines. For the same reason a comma lost between title and description would still compile: the
// two would merge into the title and leave the description null.
inline constexpr Entry leftColumn[] = {
    { "GATE", "Cuts room noise, breath and spill when you are not actively beatboxing." },
    { "SMACK", "Adds more attack and bite so snares, hats and clicks cut through faster." },
    { "TRANSIENT SHAPER", "Dual knobs under CONTROL (low-pass detection ~160 Hz): Attack boosts the initial hit (~first 20 ms); "
                          "Sustain sets decay length - pull Sustain down with Attack up for a very tight slap. Independent of "
                          "Dynamics." },
    { "LOUD", "Raises overall density and loudness. Higher feels fuller, but also more compact." },
    { "WIDTH", "Expands the stereo image. For live use, subtle settings usually work best." },
    { "AIR", "Adds top-end openness and shine without only pushing harshness." },
    { "SMART", "Auto-shaping that cleans low-mids, improves presence and balances the chain." },
    { "LIVE", "Short live-space reverb that ducks out of the way while you perform." },
    { "FLAVOUR", "Wider stereo reverb for extra vibe, size and atmosphere." },
};

// Its length is independent of the left column's: 11 entries here against 9 there, so the two
// cannot be walked with one shared index limit.
inline constexpr Entry rightColumn[] = {
    { "BEAST", "How hard the plugin leans into thick, colored and aggressive processing." },
    { "SUB", "Adds more low-end body and weight to the overall sound." },
    { "DETAIL", "Helps articulations and fine textures stay audible through the mix." },
    { "VOICE MODE", "Cleaner stage-voice voicing with less effect weight and more utility." },
    { "CUPPED MIC", "Use this when you cup the mic with your hand. It corrects extra mud and dullness." },
    { "POP FILTER", "Use this when the mic sits behind a pop filter. It restores a bit of clarity, air and presence." },
    { "ANTI FEEDBACK", "Turns on three narrow manual notches for stage feedback control without over-processing the whole "
                       "tone." },
    { "LOOK-AHEAD", "0 ms is most direct. 1.5 ms is the live-safe default. 20 ms gives extra peak control." },
    { "FB NOTCHES", "Choose up to three ringing frequencies to cut. Start low and only notch what actually feeds back." },
    { "BEAST MODE", "Transparent, Small Beast, Total: from light to heavy." },
    { "ADAPT MIX", "Controls how strong Adaptive Hit modifies Sub, Smack, Detail, Air and Loudness per detected hit." },
};

// One single literal, not a list: each line but the last ends in its own \n. A new line added
// without it would run into the next one, while a \n after the last would leave an empty line at
// the end.
inline constexpr const char* changelog =
    "- Anti-aliased processing: 4x oversampling on Beast saturation and final true-peak soft ceiling\n"
    "- Cleaner limiter: oversampled tanh soft-knee ceiling with 0 dBFS safety clip when LIMITER is off\n"
    "- Much higher overall effect quality: cleaner EQ, dynamics, saturation, width, limiter and reverb stages\n"
    "- Modular chain: EQ / DYN / SAT / REV / WIDTH / LIM switch on and off with click-free ~20 ms crossfades\n"
    "- New multiband dynamics engine: three bands with their own ballistics for a tighter, more even level\n"
    "- Dual transient shaper: separate Attack and Sustain for the low-band punch of every hit\n"
    "- Adaptive percussion engine: Learn Kick / Snare / Hi-Hat and Clear; learned profiles are saved\n"
    "- VEDUVER UZUVO preset retuned for the new engine\n"
    "- UI redesign: advanced pages with centred module navigation\n"
    "- Five pages: ENGINE, OUTPUT, EQ, REVERB and CONTROL\n"
    "- CONTROL page: every module button sits beside its chain blend slider\n"
    "- OUTPUT page: Input Gain, Pad, Listen simulator, Output Gain, Target and Limit TP in one place\n"
    "- Auto Gain matches more slowly and is now off by default\n"
    "- EQ page: Low / Mid / High with an optional Linear Phase mode\n"
    "- Reverb quality: denser, smoother tails in both reverbs\n"
    "- Rebuilt reverb tail; the pre-delay controls are gone\n"
    "- Clearer reverb controls: Level / Width / Duck in percent, and more range for Flavour\n"
    "- Anti-feedback notches always active, tunable on the ENGINE page\n"
    "- User profiles: five slots with custom names; learned hits are saved with each profile\n"
    "- Analyzer sets input / output balance, limiter ceiling and transient targets from your own playing\n"
    "- UI polish throughout";

} // namespace voxtram::guide
