#pragma once

namespace voxtram::render
{

// The strip runs as the plug-in does on its buses: stereo in, stereo out.
constexpr int stripChannels = 2;

} // namespace voxtram::render
