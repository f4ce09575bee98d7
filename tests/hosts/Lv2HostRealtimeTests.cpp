// The LV2 entry's run on the host's audio thread allocates nothing: while
// the host moves controls (a path change, the venue that moves the loudness,
// a knob every block), bypasses it, restores a state or a preset between
// blocks, and hits leave as MIDI.

#include "../CountingAllocator.h"
#include "Lv2HostSupport.h"

#include <gtest/gtest.h>

using namespace voxtram::test;
using namespace voxtram::test::lv2host;

TEST (Lv2Host, RunningAllocatesNothingWhateverTheHostDoesBetweenBlocks)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    constexpr double rate = 48000.0;
    const auto x = snareLikeBursts (rate, 6, 0.2);
    Instance lv2 (host, rate), source (host, rate);
    ASSERT_NE (lv2.instance, nullptr);

    // A state and a preset to restore midway, made before counting.
    source.setParameter ("mixmode", 2.0f);
    source.run (x.data(), x.data(), 256);
    auto* state = lilv_state_new_from_instance (host.plugin, source.instance, &host.map, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, 0, host.features.data());
    auto* presetUri = host.uri ((std::string (VOXTRAM_LV2_URI) + ":factory").c_str());
    lilv_world_load_resource (host.world, presetUri);
    auto* preset = lilv_state_new_from_world (host.world, &host.map, presetUri);
    lilv_node_free (presetUri);
    ASSERT_TRUE (state != nullptr && preset != nullptr);

    lv2.run (x.data(), x.data(), 256); // the first block takes every control as it stands
    long worst = 0;
    int notes = 0, block = 0;

    for (int start = 256; start + 512 <= (int) x.size(); start += 512, ++block)
    {
        lv2.setParameter ("eqhigh", (float) (block % 24) - 12.0f);
        lv2.setParameter ("venue", (float) ((block / 8) % 2));
        lv2.setParameter ("mixmode", (float) ((block / 5) % 3));
        lv2.enabled = (block / 13) % 2 == 0 ? 1.0f : 0.0f;

        if (block == 20)
            lilv_state_restore (state, lv2.instance, nullptr, nullptr, 0, host.features.data());

        if (block == 30)
            lilv_state_restore (preset, lv2.instance, &Instance::setPortValue, &lv2, 0, host.features.data());

        lv2.offerNotifySpace();
        std::copy (x.begin() + start, x.begin() + start + 512, lv2.in[0].begin());
        std::copy (x.begin() + start, x.begin() + start + 512, lv2.in[1].begin());
        allocations = 0;
        {
            CountedScope scope;
            lilv_instance_run (lv2.instance, 512);
        }
        worst = std::max (worst, allocations.load());
        lv2.clearControl();
        notes += (int) lv2.midiOut().size();
    }

    lilv_state_free (state);
    lilv_state_free (preset);
    EXPECT_GT (notes, 0) << "the hits left as MIDI meanwhile";
    EXPECT_EQ (worst, 0) << (countsMalloc ? "new and malloc" : "new") << " on the audio thread";
}
