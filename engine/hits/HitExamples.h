#pragma once

#include "engine/hits/HitModel.h"

#include <array>
#include <atomic>

namespace voxtram
{

// The performer's examples of each class (0 what is no hit, 1 Kick .. 4
// Inward K) as the learned map sees them: each example's print and growth,
// and its place in the map, kept as atomics so that the message thread can
// replace or copy the lot while the audio thread reads and adds. Each class
// keeps up to maxPrints, the oldest giving way.
class HitExampleBank
{
public:
    // How an added example can be taken back.
    struct Undo
    {
        int hitClass = -1; // -1: nothing to undo
        int slot = 0, countBefore = 0, nextBefore = 0;
        bool replaced = false;
        PrintExample previous {};
    };

    // Audio thread. Adds an example (its embedding made here) and says how
    // to take it back; one the class holds already is not added again.
    Undo add (int hitClass, const PrintExample& example) noexcept;
    void undo (const Undo& undo) noexcept;
    void clear() noexcept;

    // Message thread: replaces every class's examples (embeddings made
    // here) with those of `set` that are plausible; copies them out.
    void load (const HitProfileSet& set) noexcept;
    void snapshot (HitProfileSet& set) const noexcept;

    int count (int hitClass) const noexcept { return lists[(size_t) hitClass].count.load(); }
    bool empty() const noexcept;

    // The k examples nearest to `embedding`, nearest first.
    struct Neighbour
    {
        int hitClass = -1;
        float distance = 0.0f;
        float growthDb = 0.0f;
    };
    static constexpr int maxNeighbours = 5;
    int nearest (const hitmodel::Embedding& embedding, int k, std::array<Neighbour, maxNeighbours>& out) const noexcept;

    // Whether an example could have been measured: finite, plausible values.
    static bool isPlausible (const PrintExample& example) noexcept;

private:
    struct List
    {
        std::array<std::array<std::atomic<float>, printValues>, maxPrints> values {};
        std::array<std::array<std::atomic<float>, hitmodel::embeddingSize>, maxPrints> embedding {};
        std::atomic<int> count { 0 }, next { 0 };
    };

    static void write (List& list, int slot, const PrintExample& example) noexcept;
    static PrintExample read (const List& list, int slot) noexcept;

    std::array<List, numExampleClasses> lists {};
};

} // namespace voxtram
