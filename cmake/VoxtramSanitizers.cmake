# Sanitizer configuration: VOXTRAM_FUZZ instruments every target in this
# project (JUCE's module code included) with ASan and UBSan and coverage for
# libFuzzer, so that both the fuzzers and the tests run checked; VOXTRAM_TSAN
# instruments it with ThreadSanitizer instead.
if(VOXTRAM_FUZZ AND VOXTRAM_TSAN)
    message(FATAL_ERROR "VOXTRAM_FUZZ and VOXTRAM_TSAN need separate builds")
endif()

if(VOXTRAM_TSAN)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VOXTRAM_TSAN needs clang: configure with CC=clang CXX=clang++")
    endif()

    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(VOXTRAM_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VOXTRAM_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()

    # Every undefined behaviour stops the program, but a left shift of a
    # negative value is only reported, so that a suppression can let JUCE's
    # FLAC decoder (which shifts negative samples, as every compiler does
    # what C++20 defines) pass: tests/ubsan.supp, with halt_on_error=1.
    set(VOXTRAM_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize-recover=shift-base
        -fno-omit-frame-pointer)
    set(VOXTRAM_UBSAN_OPTIONS "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${PROJECT_SOURCE_DIR}/tests/ubsan.supp")
    add_compile_options(${VOXTRAM_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
    add_link_options(${VOXTRAM_SANITIZER_FLAGS})
endif()
