#include "InputFiles.h"

#include <FLAC/stream_decoder.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

namespace voxtram::render
{
namespace
{
// Built byte by byte, so the result depends neither on the machine's byte order nor on alignment:
// 0x44 0xAC gives 0xAC44, or 44100. As with its three siblings, the caller must know that the
// bytes are there.
uint32_t le16 (const uint8_t* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8);
}
uint32_t le32 (const uint8_t* p)
{
    return le16 (p) | (le16 (p + 2) << 16);
}
uint32_t be16 (const uint8_t* p)
{
    return ((uint32_t) p[0] << 8) | (uint32_t) p[1];
}
uint32_t be32 (const uint8_t* p)
{
    return (be16 (p) << 16) | be16 (p + 2);
}

std::string wavEncodingName (uint32_t tag, uint32_t bits)
{
    switch (tag)
    {
        case 1:
            return std::to_string (bits) + "-bit PCM";
        case 2:
            return "Microsoft ADPCM";
        case 3:
            return std::to_string (bits) + "-bit float";
        case 6:
            return "A-law";
        case 7:
            return "mu-law";
        case 0x11:
            return "IMA ADPCM";
        case 0x31:
            return "GSM 6.10";
        case 0x55:
            return "MP3";
        default:
            return "encoding " + std::to_string (tag);
    }
}

// The payload of the first chunk called `id` in a RIFF (little-endian) or
// IFF (big-endian) header, or nullptr; `size` is what the chunk says it holds.
const uint8_t* findChunk (const juce::MemoryBlock& head, const char* id, bool bigEndian, uint32_t& size)
{
    const auto* b = static_cast<const uint8_t*> (head.getData());

    // Starts past the 12 bytes of file id, size and form type. The condition makes sure a whole
    // chunk header lies in the block, but not its payload, which callers check against the end
    // themselves.
    for (size_t at = 12; at + 8 <= head.getSize();)
    {
        // Written for every chunk passed on the way, so it means something to the caller only when
        // a chunk was found.
        size = bigEndian ? be32 (b + at + 4) : le32 (b + at + 4);

        if (std::memcmp (b + at, id, 4) == 0)
            return b + at + 8;

        // Chunks are padded to an even length: from 12, a chunk of 5 bytes leads to 12 + 8 + 5 + 1
        // = 26. Without the pad byte the search would lose its place after an odd chunk.
        at += 8 + (size_t) size + (size & 1);
    }

    return nullptr;
}

std::string wavEncoding (const juce::MemoryBlock& head)
{
    uint32_t size = 0;
    const auto* fmt = findChunk (head, "fmt ", false, size);
    const auto* end = static_cast<const uint8_t*> (head.getData()) + head.getSize();

    // An empty result means there is no usable format chunk within the bytes read; whyUnreadable
    // words that case itself.
    if (fmt == nullptr || fmt + 16 > end)
        return {};

    uint32_t tag = le16 (fmt);
    const uint32_t bits = le16 (fmt + 14);

    if (tag == 0xfffe && size >= 40 && fmt + 26 <= end) // extensible: the sub-format's code
        tag = le16 (fmt + 24);

    return wavEncodingName (tag, bits);
}

// How a PCM WAV lays its samples out. Each sample sits in whole bytes, its
// valid bits at the top of the word (a 20-bit sample in 3 bytes, 12 bits in
// 2), as readers take it: as the word's own size, the bits below the valid
// ones zero. The plain header names the valid bits alone, and the reader
// sizes its frames from them (20 bits: 2 bytes), so such a header is read
// with the word's size in their place; a layout whose words disagree with
// its frame size is refused.
struct PcmWords
{
    size_t bitsAt = 0; // where the header's bits field is, to be read as `wordBits`; 0: as it is
    uint32_t wordBits = 0;
    std::string fault; // why the layout cannot be read, or ""
};

PcmWords pcmWords (const juce::MemoryBlock& head)
{
    uint32_t size = 0;
    const auto* base = static_cast<const uint8_t*> (head.getData());
    const auto* fmt = findChunk (head, "fmt ", false, size);
    const auto* end = base + head.getSize();
    PcmWords words;

    if (fmt == nullptr || fmt + 16 > end)
        return words;

    const uint32_t tag = le16 (fmt), channels = le16 (fmt + 2), blockAlign = le16 (fmt + 12), bits = le16 (fmt + 14);
    const bool extensible = tag == 0xfffe && size >= 40 && fmt + 26 <= end;

    if ((tag != 1 && ! (extensible && le16 (fmt + 24) == 1)) || channels == 0)
        return words;

    const uint32_t valid = extensible && le16 (fmt + 18) != 0 ? le16 (fmt + 18) : bits;
    const uint32_t wordBytes = (bits + 7) / 8;
    const auto described = std::to_string (valid) + "-bit PCM";

    if (bits == 0 || bits > 32 || valid > bits)
        return { 0, 0,
                 "a WAV file of " + described + " in " + std::to_string (bits) + "-bit words, which the renderer does not read" };

    // (A channel count the frame-size field cannot hold is refused by its count.)
    if (blockAlign != channels * wordBytes && channels * wordBytes <= 0xffff)
        return { 0, 0,
                 "a WAV file of " + described + " whose frames are " + std::to_string (blockAlign) + " bytes for "
                     + std::to_string (channels) + " channel(s) of " + std::to_string (wordBytes)
                     + "-byte words, which the renderer does not read" };

    if (bits % 8 != 0)
        return { (size_t) (fmt + 14 - base), wordBytes * 8, {} };

    return words;
}

// What makes a WAV header unreadable whatever its encoding: no channels, no
// sample rate, the audio before the format that describes it.
std::string wavLayoutFault (const juce::MemoryBlock& head)
{
    uint32_t fmtSize = 0, dataSize = 0;
    const auto* fmt = findChunk (head, "fmt ", false, fmtSize);
    const auto* data = findChunk (head, "data", false, dataSize);
    const auto* end = static_cast<const uint8_t*> (head.getData()) + head.getSize();

    if (fmt != nullptr && data != nullptr && data < fmt)
        return "a WAV file whose audio comes before the format chunk that describes it";

    if (fmt == nullptr || fmt + 16 > end)
        return {};

    if (le16 (fmt + 2) == 0)
        return "a WAV file of no channels";

    if (le32 (fmt + 4) == 0)
        return "a WAV file whose sample rate is 0";

    // The reader takes the rate as a signed number: 2^31 Hz and more come
    // back negative, and the file would be refused as an encoding.
    if (le32 (fmt + 4) > 0x7fffffffu)
        return "a WAV file whose sample rate is " + std::to_string (le32 (fmt + 4)) + " Hz; 8000 to 192000 Hz only";

    return pcmWords (head).fault;
}

std::string aiffCompression (const juce::MemoryBlock& head)
{
    uint32_t size = 0;
    const auto* comm = findChunk (head, "COMM", true, size);
    const auto* end = static_cast<const uint8_t*> (head.getData()) + head.getSize();

    return comm != nullptr && comm + 22 <= end ? std::string (reinterpret_cast<const char*> (comm + 18), 4) : std::string();
}

struct FlacTally
{
    // firstErrorAt is the number of frames decoded before the first error, or -1 while there was
    // none.
    juce::int64 frames = 0, firstErrorAt = -1;
};

// The samples are ignored and only counted. blocksize is per channel, so it adds up to frames.
// Returning CONTINUE keeps the decoder going to the end of the file.
FLAC__StreamDecoderWriteStatus countFlacFrames (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*,
                                                void* tally)
{
    static_cast<FlacTally*> (tally)->frames += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// Keeps only the place of the first error, since later ones say nothing more about how much good
// audio comes before the damage.
void noteFlacError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* tally)
{
    auto& t = *static_cast<FlacTally*> (tally);
    if (t.firstErrorAt < 0)
        t.firstErrorAt = t.frames;
}

// Decodes the whole file once. An error followed by more audio is damage;
// audio that just stops (perhaps mid-frame) is a file cut short.
HeldAudio measureFlac (const juce::File& file, juce::int64 promised)
{
    HeldAudio held { 0, promised, false, 0 };
    FlacTally tally;
    auto* decoder = FLAC__stream_decoder_new();

    if (decoder == nullptr)
        return held;

    FLAC__stream_decoder_set_md5_checking (decoder, false);

    if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), countFlacFrames, nullptr, noteFlacError,
                                        &tally)
        == FLAC__STREAM_DECODER_INIT_STATUS_OK)
        FLAC__stream_decoder_process_until_end_of_stream (decoder);

    FLAC__stream_decoder_delete (decoder);

    // With an error after 4096 frames and 90000 decoded in all, audio follows the error: damage.
    // With an error after 90000 and still 90000 at the end, nothing follows: cut short.
    held.damaged = tally.firstErrorAt >= 0 && tally.frames > tally.firstErrorAt;
    held.damagedAt = tally.firstErrorAt;
    // Audio after the first error does not count as held, and no more is reported than the header
    // promised.
    held.frames = std::min (promised, tally.firstErrorAt >= 0 ? tally.firstErrorAt : tally.frames);
    return held;
}

HeldAudio measureVorbis (const juce::File& file, juce::int64 promised)
{
    HeldAudio held { 0, promised, false, 0 };
    OggVorbis_File vf;

    if (ov_fopen (file.getFullPathName().toRawUTF8(), &vf) != 0)
        return held;

    for (;;)
    {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float (&vf, &pcm, 4096, &section);

        if (n == 0)
            break;

        if (n < 0) // a hole in the data or a broken link: damage
        {
            if (! held.damaged)
                held.damagedAt = held.frames;
            held.damaged = true;
            continue;
        }

        // A chained stream's later part at another rate or channel count
        // would play at the first one's: too fast, too slow, or scrambled.
        const auto* first = ov_info (&vf, 0);
        const auto* part = ov_info (&vf, section);

        if (first != nullptr && part != nullptr && (part->rate != first->rate || part->channels != first->channels)
            && held.mixedLayout.empty())
            held.mixedLayout = "a chained Ogg stream whose part " + std::to_string (section + 1) + " is "
                               + std::to_string (part->channels) + " channel(s) at " + std::to_string (part->rate) + " Hz after "
                               + std::to_string (first->channels) + " at " + std::to_string (first->rate)
                               + " Hz; the renderer reads one rate and layout a file (split it first)";

        held.frames += n;
    }

    ov_clear (&vf);

    if (held.damaged && held.damagedAt >= held.frames)
        held.damaged = false; // only the end was missing
    held.frames = std::min (promised, held.frames);
    return held;
}

bool isWav (const juce::MemoryBlock& head)
{
    const auto* b = static_cast<const char*> (head.getData());
    return head.getSize() >= 12 && (std::memcmp (b, "RIFF", 4) == 0 || std::memcmp (b, "RF64", 4) == 0)
           && std::memcmp (b + 8, "WAVE", 4) == 0;
}

// A file read as it is but for one 16-bit little-endian field.
class PatchedStream : public juce::InputStream
{
public:
    PatchedStream (const juce::File& file, juce::int64 at, uint16_t value) : in (file), fieldAt (at)
    {
        field[0] = (uint8_t) (value & 0xff);
        field[1] = (uint8_t) (value >> 8);
    }

    juce::int64 getTotalLength() override { return in.getTotalLength(); }
    bool isExhausted() override { return in.isExhausted(); }
    juce::int64 getPosition() override { return in.getPosition(); }
    bool setPosition (juce::int64 position) override { return in.setPosition (position); }

    int read (void* destination, int maxBytes) override
    {
        const auto from = in.getPosition();
        const int n = in.read (destination, maxBytes);

        for (int k = 0; k < 2; ++k)
            if (const auto at = fieldAt + k - from; at >= 0 && at < n)
                static_cast<uint8_t*> (destination)[at] = field[k];

        return n;
    }

private:
    juce::FileInputStream in;
    const juce::int64 fieldAt;
    uint8_t field[2] {};
};
} // namespace

std::unique_ptr<juce::AudioFormatReader> openAudioFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    juce::MemoryBlock head;

    if (juce::FileInputStream in (file); in.openedOk())
        in.readIntoMemoryBlock (head, 65536);

    if (isWav (head))
    {
        const auto words = pcmWords (head);

        if (! words.fault.empty())
            return {};

        if (words.bitsAt != 0)
        {
            juce::WavAudioFormat wav;
            auto stream = std::make_unique<PatchedStream> (file, (juce::int64) words.bitsAt, (uint16_t) words.wordBits);
            return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (stream.release(), true));
        }
    }

    if (std::unique_ptr<juce::AudioFormatReader> byName { formats.createReaderFor (file) })
        return byName;

    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file.createInputStream()));
}

// Empty means that no fault was found, which includes a file that cannot be opened or is not WAV.
std::string wavHeaderFault (const juce::File& file)
{
    juce::MemoryBlock head;
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    in.readIntoMemoryBlock (head, 65536);
    const auto* b = static_cast<const char*> (head.getData());
    // The size is tested first, so the comparisons stay within the bytes read.
    const bool wav = head.getSize() >= 12 && (std::memcmp (b, "RIFF", 4) == 0 || std::memcmp (b, "RF64", 4) == 0)
                     && std::memcmp (b + 8, "WAVE", 4) == 0;
    return wav ? wavLayoutFault (head) : std::string();
}

// Meant for a file that no reader accepted. It does not try to decode, so an intact FLAC file
// would be called damaged as well.
std::string whyUnreadable (const juce::File& file)
{
    juce::MemoryBlock head;
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return "cannot open it (" + in.getStatus().getErrorMessage().toStdString() + ")";

    in.readIntoMemoryBlock (head, 65536);
    const auto* b = static_cast<const char*> (head.getData());

    if (head.getSize() >= 12 && (std::memcmp (b, "RIFF", 4) == 0 || std::memcmp (b, "RF64", 4) == 0)
        && std::memcmp (b + 8, "WAVE", 4) == 0)
    {
        // Asked before the encoding: a PCM file of no channels would otherwise be blamed on its
        // encoding.
        if (const auto why = wavLayoutFault (head); ! why.empty())
            return why;

        const auto encoding = wavEncoding (head);
        return encoding.empty()
                   ? "a WAV file without a format chunk"
                   : "a WAV file in " + encoding + ", which the renderer does not read (PCM of 8 to 32 bits, or 32-bit float)";
    }

    // Three letters are compared so that both AIFF and the compressed AIFC match.
    if (head.getSize() >= 12 && std::memcmp (b, "FORM", 4) == 0 && std::memcmp (b + 8, "AIF", 3) == 0)
    {
        const auto compression = aiffCompression (head);
        return "an AIFF file" + (compression.empty() ? std::string() : " compressed as '" + compression + "'")
               + ", which the renderer does not read (uncompressed PCM)";
    }

    if (head.getSize() >= 4 && std::memcmp (b, "fLaC", 4) == 0)
        return "a damaged FLAC file";

    if (head.getSize() >= 4 && std::memcmp (b, "OggS", 4) == 0)
        return "an Ogg file without Vorbis audio, or a damaged one";

    return "not a WAV, AIFF, FLAC or Ogg Vorbis file";
}

HeldAudio measureHeldAudio (const juce::File& file, juce::AudioFormatReader& reader)
{
    const auto promised = reader.lengthInSamples;
    const auto format = reader.getFormatName();

    if (format.containsIgnoreCase ("FLAC"))
        return measureFlac (file, promised);

    if (format.containsIgnoreCase ("Ogg"))
        return measureVorbis (file, promised);

    // WAV and AIFF hold their frames one after another: where the first one
    // starts (the stream is just past it once it is read) and the file's
    // size tell how many are there.
    HeldAudio held { promised, promised, false, 0 };
    // 16-bit stereo takes 2 * 16 / 8 = 4 bytes a frame.
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;

    // Without these numbers nothing can be worked out, and the header's promise is returned as
    // held.
    if (promised <= 0 || bytesPerFrame <= 0 || reader.input == nullptr)
        return held;

    juce::AudioBuffer<float> one ((int) reader.numChannels, 1);
    reader.read (&one, 0, 1, 0, true, true);
    // If the stream stands at 48 after one frame of 4 bytes, the audio starts at 44.
    const auto dataStart = reader.input->getPosition() - bytesPerFrame;
    const auto total = reader.input->getTotalLength();

    // A file of 4044 bytes with audio from 44 on holds 4000 / 4 = 1000 frames, even if its header
    // promises 2000. The upper limit keeps chunks after the audio from being counted as frames.
    if (dataStart >= 0 && total > 0)
        held.frames = juce::jlimit ((juce::int64) 0, promised, (total - dataStart) / bytesPerFrame);

    return held;
}

} // namespace voxtram::render
