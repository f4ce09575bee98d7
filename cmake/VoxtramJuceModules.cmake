# JUCE's modules are source libraries: whatever links one compiles its code,
# and the code of every module it depends on. So that each module is compiled
# once however the project's libraries are combined, the project compiles them
# itself, in three layers: the audio modules in voxtram_juce_audio, which the
# engine and everything above it links; the saved state's tree (and the events
# module beneath it) in voxtram_juce_state, which the channel strip links; and
# the host and GUI modules in the processor library (voxtram_core,
# core/CMakeLists.txt), with the plug-in's own settings, as JUCE expects of a
# plug-in's shared code.

# The JUCE settings every translation unit of the project shares.
add_library(voxtram_juce_settings INTERFACE)
target_compile_definitions(voxtram_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_DSP_ENABLE_SNAP_TO_ZERO=0)
target_compile_features(voxtram_juce_settings INTERFACE cxx_std_17)

function(_voxtram_is_juce_module name out)
    set(${out} FALSE PARENT_SCOPE)
    if(TARGET ${name})
        get_target_property(module_sources ${name} INTERFACE_JUCE_MODULE_SOURCES)
        if(module_sources)
            set(${out} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

# voxtram_compile_juce_modules(target MODULES m... [BELOW library])
# Compiles the named modules' code into target, which then offers their
# headers and settings to whatever links it, and links the system libraries
# they need. Every module they depend on must be among them or compiled in
# the BELOW library, which target then links.
function(voxtram_compile_juce_modules target)
    cmake_parse_arguments(ARG "" "BELOW" "MODULES" ${ARGN})

    set(provided ${ARG_MODULES})
    if(ARG_BELOW)
        get_target_property(below_modules ${ARG_BELOW} VOXTRAM_JUCE_MODULES)
        list(APPEND provided ${below_modules})
        target_link_libraries(${target} PUBLIC ${ARG_BELOW})
    endif()

    foreach(module IN LISTS ARG_MODULES)
        get_target_property(sources ${module} INTERFACE_SOURCES)
        get_target_property(includes ${module} INTERFACE_INCLUDE_DIRECTORIES)
        get_target_property(definitions ${module} INTERFACE_COMPILE_DEFINITIONS)
        get_target_property(libraries ${module} INTERFACE_LINK_LIBRARIES)

        target_sources(${target} PRIVATE ${sources})
        target_include_directories(${target} PUBLIC ${includes})
        target_compile_definitions(${target} PUBLIC ${definitions})

        foreach(library IN LISTS libraries)
            _voxtram_is_juce_module("${library}" is_module)
            if(is_module)
                if(NOT library IN_LIST provided)
                    message(FATAL_ERROR "${module} needs ${library}, which ${target} neither compiles nor links")
                endif()
            else()
                target_link_libraries(${target} PUBLIC ${library})
            endif()
        endforeach()
    endforeach()

    # Everything the target offers, its own modules and those below it.
    set_property(TARGET ${target} APPEND PROPERTY VOXTRAM_JUCE_MODULES ${provided})
    target_link_libraries(${target} PUBLIC voxtram_juce_settings)
endfunction()

# The project's libraries go into the plug-ins' shared objects.
function(voxtram_library_properties target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

# The audio modules: no window, no message loop, no host.
add_library(voxtram_juce_audio STATIC)
voxtram_compile_juce_modules(voxtram_juce_audio
    MODULES juce_core juce_audio_basics juce_audio_formats juce_dsp)
# Debian's JUCE reads FLAC and Ogg Vorbis through the system's libraries.
target_link_libraries(voxtram_juce_audio PUBLIC
    PkgConfig::VOXTRAM_CODECS
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
voxtram_library_properties(voxtram_juce_audio)

# The saved state's tree and the events beneath it: still no window and no host.
add_library(voxtram_juce_state STATIC)
voxtram_compile_juce_modules(voxtram_juce_state
    MODULES juce_events juce_data_structures
    BELOW voxtram_juce_audio)
voxtram_library_properties(voxtram_juce_state)

# voxtram_check_no_gui(target): fails the configuration if target links, by
# any path, a JUCE module that draws, runs a message loop or hosts plug-ins,
# or the plug-in's shared code.
set(VOXTRAM_GUI_MODULES juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_processors juce_audio_devices juce_audio_utils juce_opengl juce_video)

# voxtram_check_not_linked(target names...): fails the configuration if
# target depends, by any link path, on one of the named targets or on a
# library that compiles one of the named JUCE modules.
function(voxtram_check_not_linked target)
    set(forbidden ${ARGN})
    set(pending ${target})
    set(seen "")

    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})

        get_target_property(modules ${current} VOXTRAM_JUCE_MODULES)
        foreach(name IN LISTS current modules)
            if(name IN_LIST forbidden)
                message(FATAL_ERROR "${target} must not depend on ${name} (through ${current})")
            endif()
        endforeach()

        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(libraries ${current} ${property})
            foreach(library IN LISTS libraries)
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
                string(REGEX REPLACE "^juce::" "" library "${library}")
                list(APPEND pending ${library})
            endforeach()
        endforeach()
    endwhile()
endfunction()

# voxtram_check_no_gui(target): no GUI, message-loop or hosting module, and
# not the plug-in's shared code.
function(voxtram_check_no_gui target)
    voxtram_check_not_linked(${target} ${VOXTRAM_GUI_MODULES} VOXTRAM voxtram_core)
endfunction()

# voxtram_check_no_window_or_host(target): no module that draws or hosts
# plug-ins, and neither the plug-in's shared code nor the processor; the
# saved state's tree (and the events module beneath it) is allowed.
function(voxtram_check_no_window_or_host target)
    set(allowed juce_events juce_data_structures)
    set(forbidden ${VOXTRAM_GUI_MODULES})
    list(REMOVE_ITEM forbidden ${allowed})
    voxtram_check_not_linked(${target} ${forbidden} VOXTRAM voxtram_core)
endfunction()
