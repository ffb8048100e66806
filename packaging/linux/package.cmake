# The Debian package of the Linux build: the programs in /usr/bin, the shipped
# data and models in /usr/share/tessera-bot (by the install rules of src/ and
# tools/), the desktop entry and the icon. Built with
# `cmake --build build --target package`.

install(FILES ${CMAKE_CURRENT_LIST_DIR}/tessera-bot.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tessera-bot.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessera-bot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# tessera-bot_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "Tessera Bot developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "relic manager for ELDEN RING NIGHTREIGN")
# The long description below the summary; cpack indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Manages relics from outside the game (run through Proton): finds the
game's window, reads relic affixes from the screen with an OCR model,
judges them against the player's presets and drives the game with
synthetic keys. It cleans the relic repository, buys relics at the
merchant, and backs up and restores the game's save per Steam account.

The interface is in Simplified Chinese. User data lives in
~/.local/share/tessera-bot.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the programs link are found by dpkg-shlibdeps; what they load
# at run time is named here: Qt's X11 platform plugin, its Chinese
# translations of the standard buttons, and the fonts of the Chinese text
# and of the emoji in the pages' titles.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
include(CPack)
