#pragma once

// Every file a run writes (the audio, the state, the hits, the MIDI, the
// label track) goes beside its target under a name of the run's own, and all
// of them are put in place together at the end, in one short step that no
// signal interrupts. Until then every old file stays as it was; a run that
// fails or is stopped leaves none of its files behind. An output that is no
// file (a FIFO, a character device, the standard output) is written in the
// temporary folder and copied into its target once the files are in place.

#include "RenderFiles.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace voxtram::render
{

class OutputSet
{
public:
    // With `force`, a target that exists is replaced (keeping its mode);
    // without, a target that appears while the run renders is never replaced.
    // `standardOutput` takes what is written to "-".
    OutputSet (bool force, std::ostream& standardOutput);

    // Removes every staged file not yet put in place.
    ~OutputSet();

    OutputSet (const OutputSet&) = delete;
    OutputSet& operator= (const OutputSet&) = delete;

    // Reserves `target`: its staged file is created now, so that a folder
    // the run cannot write in is refused (exit 4) before anything renders.
    // Part files that a killed run left beside a file target (their run no
    // longer runs, or is no voxtram-render) are removed first. Returns the
    // staged file, which the run writes instead of the target.
    juce::File stage (const juce::File& target, const std::string& shownName, OutputKind kind = OutputKind::file);

    // Writes `data` as the whole staged file of a target (flushed to the
    // disk, checked); a failure is a Failure (exit 1).
    void write (const juce::File& target, const void* data, size_t size);

    // Puts every staged file in place: all of them, or (a target that
    // appeared meanwhile without --force: exit 4; a rename that failed: exit
    // 1) none, every target as it was. `placed` is called after each one.
    // Then writes each output that is no file into its target (a failure
    // there is exit 1, the files staying in place).
    void commit (const std::function<void()>& placed = {});

private:
    struct Entry
    {
        juce::File target, staged, kept; // kept: the replaced file, until the step is complete
        std::string shown;
        OutputKind kind = OutputKind::file;
        bool existed = false, placed = false;
    };

    const Entry& entryFor (const juce::File& target) const;
    void rollBack() noexcept;
    void writeInto (const Entry& e);

    bool force;
    std::ostream& standardOutput;
    std::vector<Entry> entries;
};

} // namespace voxtram::render
