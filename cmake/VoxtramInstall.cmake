# What `cmake --install` puts under the prefix, as a Linux packager ships it:
# the app (as `voxtram`) and voxtram-render in bin/, the LV2 and VST3
# bundles in lib/lv2 and lib/vst3, a desktop entry and an icon, the
# renderer's man page, and the licence where Debian keeps a package's.
include(GNUInstallDirs)

set(VOXTRAM_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/tools/packaging")

install(PROGRAMS $<TARGET_FILE:VOXTRAM_Standalone> DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME voxtram)
install(TARGETS voxtram-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# JUCE builds each plug-in as a bundle folder; the target's file lies inside
# it (for VST3 in Contents/x86_64-linux).
install(DIRECTORY "${VOXTRAM_LV2_BUNDLE_DIR}/" DESTINATION "${CMAKE_INSTALL_LIBDIR}/lv2/VOXTRAM.lv2"
        USE_SOURCE_PERMISSIONS)
install(DIRECTORY "$<TARGET_FILE_DIR:VOXTRAM_VST3>/../../" DESTINATION "${CMAKE_INSTALL_LIBDIR}/vst3/VOXTRAM.vst3"
        USE_SOURCE_PERMISSIONS)

install(FILES "${VOXTRAM_PACKAGING_DIR}/voxtram.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${VOXTRAM_PACKAGING_DIR}/voxtram.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${VOXTRAM_PACKAGING_DIR}/voxtram-render.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/voxtram" RENAME copyright)
