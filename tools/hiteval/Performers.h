#pragma once

#include "HitScore.h"
#include "MapTable.h"
#include "Reference.h"
#include "Sessions.h"

#include "engine/hits/HitOnsets.h"

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace voxtram::hiteval
{

// What each figure of a performer was taught from.
enum Figure
{
    untaughtFigure,             // the engine, untaught
    learnFigure,                // after LEARN from the single-sound takes (or the phrase's sounds)
    playingFigure,              // taught from the first half of each scored recording, scored on its second
    referenceFromTakesFigure,   // the reference, from the same material as LEARN
    referenceFromPlayingFigure, // the reference, from the same first halves
    numFigures
};

struct PerformerFigures
{
    std::string performer;
    std::vector<std::string> sessions;
    std::array<Tally, numFigures> figures;
};

// The sessions grouped by performer, performers in order of their initials.
std::vector<std::vector<const Session*>> byPerformer (const std::vector<Session>& sessions);

// Why `table` may not name `sessions` (it was trained on one of them, or
// does not say it left each out); empty when it may.
std::string whyNotFor (const MapTable& table, const std::vector<const Session*>& sessions);

// One performer's sessions through the engine with the map in use, at
// `blockSize`, with the reference's figures (which need no block) beside.
PerformerFigures evaluatePerformer (const std::vector<const Session*>& sessions, int blockSize, juce::AudioFormatManager& formats,
                                    const HitOnsetTuning& tuning,
                                    const std::map<std::string, reference::SessionFigures>& references);

// A class's accuracy (0: all classes) in one figure: pooled over every
// sound, and the mean and lowest over the performers with at least
// `minimumSounds` of it scored.
struct ClassSummary
{
    double pooled = -1.0, mean = -1.0, worst = -1.0;
    std::string worstPerformer;
    int performers = 0;
};

ClassSummary summarise (const std::vector<PerformerFigures>& performers, Figure figure, int hitClass, int minimumSounds);

constexpr int minimumSoundsForAPerformer = 5;

// The figures' table (mean, worst and pooled per class; precision, recall,
// extra hits a minute and takes with a ghost for the engine's figures), and
// with `perPerformer` each performer's class accuracies.
void printSummary (std::FILE* out, const std::string& title, const std::vector<PerformerFigures>& performers, bool perPerformer);

} // namespace voxtram::hiteval
