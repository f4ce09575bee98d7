/*
 * Runs a small neural network over a print to name its class and place it in the embedding space,
 * with a separate linear estimate of growth. Both standardise the print first with the table in
 * use, which is the built-in one unless another has been set.
 */
#include "engine/hits/HitModel.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace voxtram
{

// Timbre comes first and shape after it; the table's means, scales and weights are matched by
// index, so this order must not change.
HitPrint makePrint (const Timbre& timbre, const Shape& shape) noexcept
{
    HitPrint p {};
    std::copy (timbre.begin(), timbre.end(), p.begin());
    std::copy (shape.begin(), shape.end(), p.begin() + timbreSize);
    return p;
}

namespace hitmodel
{
namespace
{
// Addresses only: constant-initialised, before any other static's constructor can read a hit.
constexpr Table generated { inputMean,     inputScale,   hiddenWeights, hiddenBias,    embeddingWeights,
                            embeddingBias, classWeights, classBias,     growthWeights, &growthBias };
std::atomic<const Table*> active { nullptr };

// Callers fetch the table once and keep the reference, so one reading does not mix two tables.
const Table& table() noexcept
{
    const auto* t = active.load (std::memory_order_acquire);
    return t != nullptr ? *t : generated;
}

// Divides by each scale, so a table must hold no zero there.
void standardise (const Table& t, const HitPrint& print, float* z) noexcept
{
    for (int i = 0; i < inputSize; ++i)
        z[i] = (print[(size_t) i] - t.inputMean[i]) / t.inputScale[i];
}
} // namespace

const Table& committedTable() noexcept
{
    return generated;
}

// Only the pointer is kept: the table must be filled before this call and outlive any reading that
// uses it. Null goes back to the built-in table.
void useTable (const Table* t) noexcept
{
    active.store (t, std::memory_order_release);
}

Reading read (const HitPrint& print) noexcept
{
    const auto& t = table();
    float z[inputSize], hidden[hiddenSize], embedding[embeddingSize], logits[numClasses];
    standardise (t, print, z);

    // Two ReLU layers: the hidden one, then the embedding.
    for (int h = 0; h < hiddenSize; ++h)
    {
        float sum = t.hiddenBias[h];
        // Weights lie row by row, one row of inputs for each hidden unit.
        const float* w = t.hiddenWeights + h * inputSize;

        for (int i = 0; i < inputSize; ++i)
            sum += w[i] * z[i];

        hidden[h] = std::max (0.0f, sum);
    }

    float length = 0.0f;

    for (int e = 0; e < embeddingSize; ++e)
    {
        float sum = t.embeddingBias[e];
        const float* w = t.embeddingWeights + e * hiddenSize;

        for (int h = 0; h < hiddenSize; ++h)
            sum += w[h] * hidden[h];

        embedding[e] = std::max (0.0f, sum);
        length += embedding[e] * embedding[e];
    }

    // The class: a softmax over the embedding's logits.
    float best = -1.0e30f;
    Reading r;

    for (int c = 0; c < numClasses; ++c)
    {
        float sum = t.classBias[c];
        const float* w = t.classWeights + c * embeddingSize;

        for (int e = 0; e < embeddingSize; ++e)
            sum += w[e] * embedding[e];

        logits[c] = sum;

        // The strict comparison gives a tie to the lower class. Classes count from 1, hence the
        // offset here and in the confidence lookup.
        if (sum > best)
        {
            best = sum;
            r.hitClass = c + 1;
        }
    }

    float total = 0.0f;

    for (int c = 0; c < numClasses; ++c)
    {
        // Subtracting the best logit makes the largest term exp(0) = 1, which avoids overflow.
        // Logits of 2 and 1 alone would give 1 and 0.368, then 0.731 and 0.269 after the division.
        r.probability[(size_t) c] = std::exp (logits[c] - best);
        total += r.probability[(size_t) c];
    }

    for (auto& p : r.probability)
        p /= total;

    r.confidence = r.probability[(size_t) r.hitClass - 1];
    // Here length is still the squared length. An embedding with every unit at zero stays zero
    // instead of being divided by nothing.
    const float scale = length > 1.0e-12f ? 1.0f / std::sqrt (length) : 0.0f;

    for (int e = 0; e < embeddingSize; ++e)
        r.embedding[(size_t) e] = embedding[e] * scale;

    return r;
}

float growthDb (const HitPrint& print, float peakDb) noexcept
{
    const auto& t = table();
    float z[inputSize];
    standardise (t, print, z);
    // The weight after the print's own belongs to the peak, which is centred so that -20 dB adds
    // nothing, 0 dB adds the weight once and -40 dB takes it away once.
    float sum = *t.growthBias + t.growthWeights[inputSize] * (peakDb + 20.0f) / 20.0f;

    for (int i = 0; i < inputSize; ++i)
        sum += t.growthWeights[i] * z[i];

    return std::isfinite (sum) ? std::clamp (sum, 0.0f, 30.0f) : 0.0f;
}

float distance (const Embedding& a, const Embedding& b) noexcept
{
    float sum = 0.0f;

    for (size_t e = 0; e < a.size(); ++e)
        sum += (a[e] - b[e]) * (a[e] - b[e]);

    return std::sqrt (sum);
}
} // namespace hitmodel

} // namespace voxtram
