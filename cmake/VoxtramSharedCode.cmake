# Tests, benchmarks and tools link the plug-in's shared code and see the
# same JUCE configuration it was built with.
function(voxtram_link_shared_code target)
    target_link_libraries(${target} PRIVATE VOXTRAM)
    target_include_directories(${target} PRIVATE
        "${PROJECT_SOURCE_DIR}"
        $<TARGET_PROPERTY:VOXTRAM,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:VOXTRAM,COMPILE_DEFINITIONS>)
    target_compile_features(${target} PRIVATE cxx_std_17)
endfunction()

# Tools that process without the editor link the processor library and see
# the JUCE configuration it was compiled with.
function(voxtram_link_core target)
    target_link_libraries(${target} PRIVATE voxtram_core)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:voxtram_core,COMPILE_DEFINITIONS>)
    target_compile_features(${target} PRIVATE cxx_std_17)
endfunction()
