/*
 * Turns a folder tree of recordings and annotation files into Sessions for the evaluations to run
 * on. findSessions visits each folder, asks performerOf who made it, pairs each audio file with
 * the CSV of the same name and sorts it by file name into takes, phrase or scored material. Audio
 * isn't decoded here; readAudio does that later, when an evaluation needs the samples.
 */
#include "Sessions.h"

#include "tools/common/MonoAudio.h"

#include <algorithm>

namespace voxtram::hiteval
{
namespace
{
int classFromName (juce::String name)
{
    name = name.trim();

    if (name.equalsIgnoreCase ("Kick"))
        return 1;
    if (name.equalsIgnoreCase ("Snare"))
        return 2;
    if (name.equalsIgnoreCase ("HH"))
        return 3;

    // 0 marks a name that isn't a class; readAnnotations drops such sounds, so its hits hold only
    // 1 to 3.
    return 0;
}

Recording recordingFor (const juce::File& audio)
{
    return { audio, readAnnotations (audio.withFileExtension ("csv")) };
}
} // namespace

bool Session::teachable() const
{
    return hasPhrase() || ! takes[0].empty() || ! takes[1].empty() || ! takes[2].empty();
}

std::vector<AnnotatedHit> readAnnotations (const juce::File& csv)
{
    juce::StringArray lines;
    lines.addLines (csv.loadFileAsString());
    // Blank lines go first, since one left in would shift the pairing of starts and ends.
    lines.removeEmptyStrings (true);
    std::vector<AnnotatedHit> hits;

    // Steps by whole pairs even when one is skipped, and ignores an unpaired last line.
    // "0.50,Kick" then "0.62,1" gives a class 1 hit from 0.50 to 0.62 s.
    for (int i = 0; i + 1 < lines.size(); i += 2)
    {
        const auto start = juce::StringArray::fromTokens (lines[i], ",", "");
        const auto end = juce::StringArray::fromTokens (lines[i + 1], ",", "");

        if (start.size() < 2 || end.size() < 1)
            continue;

        const int hitClass = classFromName (start[1]);

        if (hitClass == 0)
            continue;

        hits.push_back ({ start[0].trim().getDoubleValue(), end[0].trim().getDoubleValue(), hitClass });
    }

    // evaluateRolls relies on this order when it looks at the next hit to tell whether a sound
    // stands alone.
    std::sort (hits.begin(), hits.end(),
               [] (const auto& a, const auto& b)
               {
        return a.startSeconds < b.startSeconds;
    });
    return hits;
}

std::string performerOf (const juce::File& folder)
{
    juce::StringArray lines;
    lines.addLines (folder.getChildFile ("participant_data.csv").loadFileAsString());

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, ",;", "");

        // Upper case on both paths lets sessions group under one performer however the initials
        // were typed. A missing file reads as no lines and falls through to the folder's name:
        // "ab_1" gives "AB".
        if (fields.size() >= 2 && fields[0].trim().equalsIgnoreCase ("Initials") && fields[1].trim().isNotEmpty())
            return fields[1].trim().toUpperCase().toStdString();
    }

    return folder.getFileName().upToFirstOccurrenceOf ("_", false, false).toUpperCase().toStdString();
}

std::vector<Session> findSessions (const juce::File& root)
{
    std::vector<Session> sessions;
    auto folders = root.findChildFiles (juce::File::findDirectories, false);
    folders.sort();

    for (const auto& folder : folders)
    {
        Session s;
        s.name = folder.getFileName().toStdString();
        s.performer = performerOf (folder);
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*.flac;*.wav");
        files.sort();

        for (const auto& f : files)
        {
            if (! f.withFileExtension ("csv").existsAsFile())
                continue;

            const auto name = f.getFileNameWithoutExtension();
            const auto recording = recordingFor (f);

            // The prefixes are case-sensitive and tried before the suffixes, which aren't. A name
            // that fits none is ignored, and of several P2 files the last in order is kept.
            if (name.startsWith ("Kick_"))
                s.takes[0].push_back (recording);
            else if (name.startsWith ("Snare_"))
                s.takes[1].push_back (recording);
            else if (name.startsWith ("HH_"))
                s.takes[2].push_back (recording);
            else if (name.startsWith ("Freestyle"))
                s.scored.push_back (recording);
            else if (name.endsWithIgnoreCase ("P2"))
                s.phrase = recording;
            else if (name.endsWithIgnoreCase ("I2"))
                s.scored.push_back (recording);
        }

        if (! s.scored.empty() || s.teachable())
            sessions.push_back (std::move (s));
    }

    return sessions;
}

Audio readAudio (const juce::File& file, juce::AudioFormatManager& formats)
{
    Audio a;
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // Failure shows as empty samples with a rate of 0, so check for that before dividing by the
    // rate.
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return a;

    a.sampleRate = reader->sampleRate;
    a.samples = monoSamples (*reader);
    return a;
}

} // namespace voxtram::hiteval
