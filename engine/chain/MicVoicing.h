#pragma once

#include <array>
#include <cstddef>

namespace voxtram
{

// How each microphone choice voices the tone path.
// A table in columns, laid out by hand.
// clang-format off
struct MicVoicing
{
    float hpfOffsetHz; // added to the high-pass corner
    float presenceDb;
    float airDb;
    float mudDb;       // at 320 Hz
    float makeup;      // read by the makeup gain
};

// Indexed by the microphone choice, 0 "Flat" .. 14.
constexpr std::array<MicVoicing, 15> micVoicings { {
    {  0.0f,  0.0f,  0.0f,  0.0f, 0.0f  }, // Flat
    {  0.0f,  1.6f,  2.2f, -0.4f, 0.1f  }, // Shure SM7B
    {  6.0f, -1.4f, -0.6f,  0.0f, 0.05f }, // AKG D5
    {  8.0f,  0.8f, -0.8f,  0.3f, 0.04f }, // Shure SM58
    { 10.0f,  1.2f,  0.6f, -0.5f, 0.06f }, // Shure PGA58
    {  6.0f,  0.6f,  0.4f, -0.2f, 0.07f }, // Sennheiser e835
    {  0.0f, -0.4f, -1.6f,  0.0f, 0.0f  }, // DPA 2028
    {  0.0f,  0.3f, -1.0f, -0.1f, 0.0f  }, // DPA d:facto
    {  5.0f,  0.9f,  0.7f, -0.3f, 0.06f }, // sE V7
    {  7.0f,  1.4f,  1.0f, -0.4f, 0.05f }, // Shure Beta 58
    { 12.0f, -0.8f, -1.4f,  0.1f, 0.03f }, // Audix OM7
    {  2.0f,  1.8f,  2.4f, -0.7f, 0.02f }, // Shure KSM 9
    {  8.0f,  0.5f,  0.8f, -0.3f, 0.05f }, // Sennheiser e945
    { 10.0f, -0.2f, -0.5f,  0.1f, 0.06f }, // Mackie EM-89D
    { 12.0f, -0.9f, -0.9f,  0.2f, 0.04f }, // AKG D7
} };
// clang-format on

inline const MicVoicing& micVoicing (int index) noexcept
{
    return micVoicings[(std::size_t) (index < 0 ? 0 : (index > 14 ? 14 : index))];
}

} // namespace voxtram
