# Installation: the programs, their manual pages, the desktop integration and
# the demo game, under any prefix (cmake --install BUILD --prefix PREFIX).
# velmora run without a game looks for the demo at ../share/velmora/demo from
# its own folder, so the layout below is part of the program's behaviour.
include(GNUInstallDirs)

set(VELMORA_SCREENSHOT_URL "https://velmora.invalid/screenshots/demo.png" CACHE STRING
  "Web address where docs/demo.png is published, for the AppStream metadata")

install(TARGETS velmora velmora-pack velmora-script velmora-debug RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
  ${PROJECT_SOURCE_DIR}/man/velmora.1
  ${PROJECT_SOURCE_DIR}/man/velmora-pack.1
  ${PROJECT_SOURCE_DIR}/man/velmora-script.1
  ${PROJECT_SOURCE_DIR}/man/velmora-debug.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/velmora.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/velmora-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME velmora.xml)
install(FILES ${PROJECT_SOURCE_DIR}/data/velmora.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${PROJECT_SOURCE_DIR}/data/org.velmora.velmora.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/data/org.velmora.velmora.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/org.velmora.velmora.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The demo game as the build assembles it (the demo_game target).
install(DIRECTORY ${PROJECT_BINARY_DIR}/games/demo/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora/demo)

# The Debian package: cpack -G DEB in a Release build (scripts/package).
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora developers")
set(CPACK_PACKAGE_CONTACT "Velmora developers <velmora@velmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "runtime engine for visual-novel games")
# Lines as the control file wants them: wrapped, a blank line between
# paragraphs.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Velmora plays story-driven games in the visual-novel style from their"
  "pack archive (.pfs) or folder: scenario scripts, Lua scripts, pictures,"
  "fonts, music, sound effects and saves, with Japanese and English message"
  "text, ruby, a backlog, auto mode and skip."
  ""
  "A short demo game is included and starts when velmora is run without a"
  "game. Game makers get velmora-pack to build packs, velmora-script to"
  "check scenario scripts, and a headless mode for automated tests.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
# Library dependencies come from dpkg-shlibdeps; the fonts stand in for the
# Japanese fonts games name and are loaded at run time, so no library says so.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
include(CPack)
