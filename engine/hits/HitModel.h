#pragma once

#include "engine/hits/HitProfile.h"

#include <array>

namespace voxtram
{

// The timbre and the shape of a hit side by side: what the learned map reads.
constexpr int printSize = timbreSize + shapeSize;
using HitPrint = std::array<float, printSize>;

HitPrint makePrint (const Timbre& timbre, const Shape& shape) noexcept;

// The hit engine's learned timbre map, trained offline across many
// performers (tools/hitmodel/train.py, which writes HitModelWeights.cpp): a
// small network from a hit's print to an embedding, in which sounds a
// performer means alike lie close together whoever makes them, and from the
// embedding to the class of an untaught hit. Reading it allocates nothing.
namespace hitmodel
{
constexpr int inputSize = printSize, hiddenSize = 48, embeddingSize = 16, numClasses = 4;
using Embedding = std::array<float, embeddingSize>;

struct Reading
{
    Embedding embedding {};                       // unit length (all zero for a silent print)
    std::array<float, numClasses> probability {}; // of Kick .. Inward K
    int hitClass = 0;                             // 1 Kick .. 4 Inward K, the likeliest
    float confidence = 0.0f;                      // its probability
};

Reading read (const HitPrint& print) noexcept;

// How many dB a sound is likely to grow after `peakDb`, its peak by
// the naming: 0 or more.
float growthDb (const HitPrint& print, float peakDb) noexcept;

// Distance between two embeddings, 0 (alike) to 2.
float distance (const Embedding& a, const Embedding& b) noexcept;

// The arrays a map is made of, as the generated table lays them out.
struct Table
{
    const float* inputMean;        // [inputSize]
    const float* inputScale;       // [inputSize]
    const float* hiddenWeights;    // [hiddenSize][inputSize]
    const float* hiddenBias;       // [hiddenSize]
    const float* embeddingWeights; // [embeddingSize][hiddenSize]
    const float* embeddingBias;    // [embeddingSize]
    const float* classWeights;     // [numClasses][embeddingSize]
    const float* classBias;        // [numClasses]
    const float* growthWeights;    // [inputSize + 1]: the print, then the peak heard
    const float* growthBias;       // [1]
};

// The generated table, which every reading uses unless told otherwise.
const Table& committedTable() noexcept;

// Every reading from now on uses `table` (nullptr: the committed one), which
// must outlive its use. For tools that measure maps trained on other
// material; call it while no audio runs.
void useTable (const Table* table) noexcept;

// The learned table (generated).
extern const float inputMean[inputSize], inputScale[inputSize];
extern const float hiddenWeights[hiddenSize * inputSize], hiddenBias[hiddenSize];
extern const float embeddingWeights[embeddingSize * hiddenSize], embeddingBias[embeddingSize];
extern const float classWeights[numClasses * embeddingSize], classBias[numClasses];
extern const float growthWeights[inputSize + 1], growthBias;
} // namespace hitmodel

} // namespace voxtram
