# The editor's fallback faces, compiled in from Debian's font packages
# (tools/bootstrap.sh installs them): Manrope (SIL OFL 1.1) for the geometric
# sans, Roboto Condensed (Apache 2.0) for the condensed face, Bebas Neue
# (SIL OFL 1.1) for the display face.
set(VOXTRAM_FONT_FILES
    /usr/share/fonts/truetype/manrope/Manrope-Regular.ttf
    /usr/share/fonts/truetype/manrope/Manrope-Bold.ttf
    /usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf
    /usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf
    CACHE STRING "The font files compiled into the editor")

foreach(font IN LISTS VOXTRAM_FONT_FILES)
    if(NOT EXISTS "${font}")
        message(FATAL_ERROR "${font} is missing: install fonts-manrope, fonts-roboto-unhinted and fonts-bebas-neue "
                            "(bash tools/bootstrap.sh does)")
    endif()
endforeach()

juce_add_binary_data(VoxtramFontData
    HEADER_NAME VoxtramFontData.h
    NAMESPACE VoxtramFontData
    SOURCES ${VOXTRAM_FONT_FILES})
set_target_properties(VoxtramFontData PROPERTIES POSITION_INDEPENDENT_CODE ON)
