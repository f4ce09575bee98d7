#pragma once

// What the renderer says when it is done.

#include "RenderLoop.h"

#include <string>

namespace voxtram::render
{

// The summary: what was rendered, how fast, how loud and how many hits.
std::string renderSummary (const RenderOptions& o, const RenderReport& report, double sampleRate, int channels);

} // namespace voxtram::render
