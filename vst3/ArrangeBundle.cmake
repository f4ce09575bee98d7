# cmake -D FRAMEWORK=... -D ENTRY=... -D RESOURCES=... -P ArrangeBundle.cmake
# The bundle's binary (FRAMEWORK's path) becomes the entry; what the
# framework's link wrote there moves to RESOURCES/VOXTRAM-framework.so. A
# binary that already is the entry stays (the entry alone was linked).
if(NOT EXISTS "${FRAMEWORK}")
    return()
endif()

file(MAKE_DIRECTORY "${RESOURCES}")
file(SHA256 "${FRAMEWORK}" present)
file(SHA256 "${ENTRY}" entry)

if(NOT present STREQUAL entry)
    file(SIZE "${FRAMEWORK}" size)
    # The entry is small; the framework's binary is not.
    if(size GREATER 1000000)
        file(COPY_FILE "${FRAMEWORK}" "${RESOURCES}/VOXTRAM-framework.so")
    endif()
    file(COPY_FILE "${ENTRY}" "${FRAMEWORK}")
endif()
