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
