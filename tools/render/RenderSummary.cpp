/*
 * Turns a finished render's report into the text shown to the user, built in one stream and
 * returned with its closing newline.
 */
#include "RenderSummary.h"

#include <sstream>

namespace voxtram::render
{
namespace
{
std::string describeChannels (int channels)
{
    return channels == 1 ? "mono" : "stereo";
}

std::string formatDb (float db, const char* unit)
{
    // Levels at or below -100 dB read as -inf, so silence shows no meaningless figure.
    return db <= -100.0f ? std::string ("-inf ") + unit : juce::String (db, 1).toStdString() + " " + unit;
}
} // namespace

std::string renderSummary (const RenderOptions& o, const RenderReport& report, double sampleRate, int channels)
{
    const auto& h = report.hits;
    const auto& f = report.figures;
    std::ostringstream out;
    // The wall time must be set beforehand, as render() does once its outputs are in place; the
    // 1e-9 floor keeps a zero time from dividing by zero. One channel on two speakers carries
    // twice the power, 10*log10(2) = 3.0103 dB more, so -20.0 LUFS is also given as -17.0. The
    // larger of the two true peak figures leads.
    out << (o.demo ? std::string ("demo loop") : o.input) << " -> "
        << (o.output.empty() ? std::string ("(no audio file)") : o.output) << ": " << juce::String (report.seconds, 1) << " s at "
        << (int) sampleRate << " Hz, " << describeChannels (channels) << "\n"
        << "realtime factor " << juce::String (report.seconds / std::max (1.0e-9, report.wallSeconds), 1) << "x\n"
        << "integrated loudness " << formatDb ((float) f.loudnessLufs, "LUFS")
        << (f.channels == 1 ? " (" + formatDb ((float) (f.loudnessLufs + 3.0103), "LUFS") + " played on two speakers)"
                            : std::string())
        << ", true peak " << formatDb ((float) std::max (f.truePeak8xDb, f.truePeakDb), "dBTP") << " (BS.1770-4's interpolator "
        << formatDb ((float) f.truePeakDb, "dBTP") << "), peak sample " << formatDb ((float) f.samplePeakDb, "dBFS") << "\n"
        << (report.normalizedByDb ? "normalized by " + juce::String (*report.normalizedByDb, 1).toStdString() + " dB\n"
                                  : std::string())
        << "hits: Kick " << h[1] << ", Snare " << h[2] << ", Hi-hat " << h[3] << ", Inward K " << h[4] << "\n";
    return out.str();
}

} // namespace voxtram::render
