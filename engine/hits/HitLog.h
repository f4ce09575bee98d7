#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace voxtram
{

// The hits heard lately, for a window to show: the audio thread writes each
// hit it names (and each correction of one), any other thread reads them
// whole without a lock. Entries are numbered as the detector numbers its
// hits, from 1 at preparation; times are in samples since preparation.
class HitLog
{
public:
    static constexpr int capacity = 64;

    struct Entry
    {
        uint32_t number = 0; // 0: none
        int64_t onsetSample = 0;
        int hitClass = 0; // 0 when corrected to "not a hit"
        int velocity = 0; // 1..127
        bool corrected = false;
    };

    // Audio thread.
    void clear (double sampleRate) noexcept
    {
        for (auto& s : slots)
            s.number.store (0, std::memory_order_relaxed);

        written = 0;
        rate = sampleRate;
        nowSamples = 0;
    }

    void add (const Entry& e) noexcept
    {
        const uint32_t index = written.load (std::memory_order_relaxed);
        store (slots[index % capacity], e);
        written.store (index + 1, std::memory_order_release);
    }

    // Gives a hit still in the log another class (a correction, or its undo).
    void reclass (uint32_t number, int hitClass, bool corrected) noexcept
    {
        for (auto& s : slots)
        {
            if (s.number.load (std::memory_order_relaxed) != number || number == 0)
                continue;

            Entry e = load (s);
            e.hitClass = hitClass;
            e.corrected = corrected;
            store (s, e);
        }
    }

    void setNow (int64_t samples) noexcept { nowSamples.store (samples, std::memory_order_release); }

    // Any thread: the entries that read whole, oldest first.
    int read (std::array<Entry, capacity>& out) const noexcept
    {
        const uint32_t end = written.load (std::memory_order_acquire);
        const uint32_t begin = end > (uint32_t) capacity ? end - (uint32_t) capacity : 0;
        int n = 0;

        for (uint32_t i = begin; i < end; ++i)
        {
            const auto& s = slots[i % capacity];
            const uint32_t before = s.sequence.load (std::memory_order_acquire);
            const Entry e = load (s);
            std::atomic_thread_fence (std::memory_order_acquire);

            if ((before & 1u) == 0 && s.sequence.load (std::memory_order_relaxed) == before && e.number != 0)
                out[(size_t) n++] = e;
        }

        return n;
    }

    int64_t now() const noexcept { return nowSamples.load (std::memory_order_acquire); }
    double sampleRate() const noexcept { return rate.load(); }

private:
    struct Slot
    {
        std::atomic<uint32_t> sequence { 0 }; // odd while being written
        std::atomic<uint32_t> number { 0 };
        std::atomic<int64_t> onsetSample { 0 };
        std::atomic<int> hitClass { 0 }, velocity { 0 };
        std::atomic<bool> corrected { false };
    };

    static void store (Slot& s, const Entry& e) noexcept
    {
        s.sequence.fetch_add (1, std::memory_order_acq_rel);
        s.number.store (e.number, std::memory_order_relaxed);
        s.onsetSample.store (e.onsetSample, std::memory_order_relaxed);
        s.hitClass.store (e.hitClass, std::memory_order_relaxed);
        s.velocity.store (e.velocity, std::memory_order_relaxed);
        s.corrected.store (e.corrected, std::memory_order_relaxed);
        s.sequence.fetch_add (1, std::memory_order_release);
    }

    static Entry load (const Slot& s) noexcept
    {
        return { s.number.load (std::memory_order_relaxed), s.onsetSample.load (std::memory_order_relaxed),
                 s.hitClass.load (std::memory_order_relaxed), s.velocity.load (std::memory_order_relaxed),
                 s.corrected.load (std::memory_order_relaxed) };
    }

    std::array<Slot, capacity> slots {};
    std::atomic<uint32_t> written { 0 };
    std::atomic<int64_t> nowSamples { 0 };
    std::atomic<double> rate { 44100.0 };
};

} // namespace voxtram
