# Sanitizer configuration: VOXTRAM_FUZZ instruments every target in this
# project (JUCE's module code included) with ASan and UBSan and coverage for
# libFuzzer, so that both the fuzzers and the tests run checked.
if(VOXTRAM_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VOXTRAM_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()

    set(VOXTRAM_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${VOXTRAM_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
    add_link_options(${VOXTRAM_SANITIZER_FLAGS})
endif()
