/*
 * Keeps a ring of recent examples for each class and finds those nearest to a new sound. Examples
 * enter through add or load, both of which compute the embedding once as they store the values, so
 * nearest can compare positions without running the model. A list's count and next slot decide
 * which entries exist and how old they are. Undo puts those two numbers back as they were, so
 * additions to a class must be taken back newest first.
 */
#include "engine/hits/HitExamples.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{

bool HitExampleBank::isPlausible (const PrintExample& example) noexcept
{
    return std::all_of (example.begin(), example.end(),
                        [] (float v)
                        {
        // The bound is inclusive, so 1000 passes and -1000.5 does not; NaN and the infinities fail
        // too.
        return std::isfinite (v) && std::abs (v) <= 1000.0f;
    });
}

void HitExampleBank::write (List& list, int slot, const PrintExample& example) noexcept
{
    // The embedding comes from the first printSize values alone; what follows them is stored but
    // does not move the example in the map.
    HitPrint print {};
    std::copy (example.begin(), example.begin() + printSize, print.begin());
    const auto embedding = hitmodel::read (print).embedding;

    for (size_t i = 0; i < example.size(); ++i)
        list.values[(size_t) slot][i].store (example[i], std::memory_order_relaxed);

    for (size_t i = 0; i < embedding.size(); ++i)
        list.embedding[(size_t) slot][i].store (embedding[i], std::memory_order_relaxed);
}

PrintExample HitExampleBank::read (const List& list, int slot) noexcept
{
    PrintExample example {};

    for (size_t i = 0; i < example.size(); ++i)
        example[i] = list.values[(size_t) slot][i].load (std::memory_order_relaxed);

    return example;
}

HitExampleBank::Undo HitExampleBank::add (int hitClass, const PrintExample& example) noexcept
{
    Undo u;

    // A refusal returns the default Undo, whose class of -1 makes undo do nothing.
    if (hitClass < 0 || hitClass >= numExampleClasses || ! isPlausible (example))
        return u;

    auto& list = lists[(size_t) hitClass];

    // The same sound twice (a take heard again) teaches nothing more.
    for (int e = 0; e < std::clamp (list.count.load(), 0, maxPrints); ++e)
        if (read (list, e) == example)
            return u;

    u.hitClass = hitClass;
    u.countBefore = std::clamp (list.count.load(), 0, maxPrints);
    u.nextBefore = std::clamp (list.next.load(), 0, maxPrints - 1);
    u.slot = u.nextBefore;
    // Until the ring fills, the next slot is an unused one; once full, it holds the oldest
    // example, which must be saved before write overwrites it.
    u.replaced = u.countBefore == maxPrints;

    if (u.replaced)
        u.previous = read (list, u.slot);

    write (list, u.slot, example);
    list.next = (u.slot + 1) % maxPrints;
    list.count = std::min (u.countBefore + 1, maxPrints);
    return u;
}

void HitExampleBank::undo (const Undo& u) noexcept
{
    if (u.hitClass < 0 || u.hitClass >= numExampleClasses)
        return;

    auto& list = lists[(size_t) u.hitClass];

    // If nothing was replaced, lowering the count is enough to hide the added slot.
    if (u.replaced)
        write (list, u.slot, u.previous);

    list.count = u.countBefore;
    list.next = u.nextBefore;
}

void HitExampleBank::clear() noexcept
{
    for (auto& list : lists)
    {
        // The stored values stay where they are; a zero count puts them out of reach.
        list.count = 0;
        list.next = 0;
    }
}

bool HitExampleBank::empty() const noexcept
{
    return std::all_of (lists.begin(), lists.end(),
                        [] (const List& l)
                        {
        return l.count.load() == 0;
    });
}

void HitExampleBank::load (const HitProfileSet& set) noexcept
{
    for (size_t c = 0; c < lists.size(); ++c)
    {
        auto& list = lists[c];
        int kept = 0;

        // Refused examples leave no gap, because kept moves on only after a write: if the second
        // of three is refused, the third lands in slot 1.
        for (int e = 0; e < std::clamp (set.printCount[c], 0, maxPrints); ++e)
            if (isPlausible (set.prints[c][(size_t) e]))
                write (list, kept++, set.prints[c][(size_t) e]);

        list.count = kept;
        list.next = kept % maxPrints;
    }
}

void HitExampleBank::snapshot (HitProfileSet& set) const noexcept
{
    for (size_t c = 0; c < lists.size(); ++c)
    {
        const auto& list = lists[c];
        const int count = std::clamp (list.count.load(), 0, maxPrints);
        // While the ring is part full the oldest is in slot 0, and once full it is at next. With a
        // ring of 8, count 8 and next 3, the first index is (3 - 8 + 0 + 16) % 8 = 3. Adding twice
        // the size keeps the left side of the remainder positive.
        const int next = std::clamp (list.next.load(), 0, maxPrints - 1);
        set.printCount[c] = count;

        // Oldest first.
        for (int e = 0; e < count; ++e)
            set.prints[c][(size_t) e] = read (list, (next - count + e + 2 * maxPrints) % maxPrints);
    }
}

int HitExampleBank::nearest (const hitmodel::Embedding& embedding, int k,
                             std::array<Neighbour, maxNeighbours>& out) const noexcept
{
    // A k of 0 still asks for one neighbour, and a large k cannot run past the end of out.
    k = std::clamp (k, 1, maxNeighbours);
    int found = 0;

    for (int c = 0; c < numExampleClasses; ++c)
    {
        const auto& list = lists[(size_t) c];
        const int count = std::clamp (list.count.load(), 0, maxPrints);

        for (int e = 0; e < count; ++e)
        {
            float sum = 0.0f;

            for (size_t i = 0; i < embedding.size(); ++i)
            {
                const float d = embedding[i] - list.embedding[(size_t) e][i].load (std::memory_order_relaxed);
                sum += d * d;
            }

            const float distance = std::sqrt (sum);

            // Insert in order, keeping the k nearest.
            int at = found < k ? found : k;

            // The strict comparison keeps the earlier example ahead on a tie.
            while (at > 0 && out[(size_t) at - 1].distance > distance)
                --at;

            if (at >= k)
                continue;

            // Moves farther entries down one place, and the last drops off when k are held. With k
            // = 3 and distances 1, 3, 4, a new 2 gives 1, 2, 3.
            for (int j = std::min (found, k - 1); j > at; --j)
                out[(size_t) j] = out[(size_t) j - 1];

            out[(size_t) at] = { c, distance, list.values[(size_t) e][printValues - 1].load (std::memory_order_relaxed) };
            found = std::min (found + 1, k);
        }
    }

    // May be less than k, or 0 for an empty bank; entries of out from this index on are left
    // untouched.
    return found;
}

} // namespace voxtram
