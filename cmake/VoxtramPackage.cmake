# A Debian package from the install tree: `cpack -G DEB` in the build folder
# (or `cmake --build build --target package`) makes voxtram_<version>_amd64.deb,
# its library dependencies worked out by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voxtram)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "VOXTRAM")
set(CPACK_PACKAGE_CONTACT "VOXTRAM developers <dev@voxtram.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "channel strip and mastering console for a live beatbox microphone")
set(CPACK_PACKAGE_DESCRIPTION
    "VOXTRAM sits between a beatbox microphone and the PA, a stream or a recording: \
gate, tone, dynamics, saturation, reverbs, width and a true-peak limiter behind a few \
macro knobs, with a hit engine that hears the performer's kicks, snares and hi-hats \
and sends them as MIDI drum notes. This package holds the standalone app (voxtram, \
ALSA and JACK), the LV2 and VST3 plug-ins and the offline renderer (voxtram-render).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://voxtram.org")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
