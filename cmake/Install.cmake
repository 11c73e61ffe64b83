# Installation as a desktop application, and the Debian package of it.
#
# The programs find their shipped files (the sample, the chart font, the help page) beside
# themselves, else in <program folder>/../share/korvalin/, so bin/ and share/ are fixed
# here rather than taken from GNUInstallDirs. An installed program writes its log and
# settings in the user's folders (src/shell/ProgramFiles.h).

set(KORVALIN_APP_ID org.example.korvalin)
set(KORVALIN_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(KORVALIN_ICON_SIZES 16 22 24 32 48 64 128 256)

install(TARGETS korvalin korvalin-cli RUNTIME DESTINATION bin)
install(FILES ${KORVALIN_DATA_FILES} DESTINATION share/korvalin)

# The desktop entry, the AppStream metadata and the icon: the SVG, and PNG renderings of it
# for the sizes the icon theme looks up first.
install(FILES ${KORVALIN_PACKAGING_DIR}/${KORVALIN_APP_ID}.desktop DESTINATION share/applications)
configure_file(${KORVALIN_PACKAGING_DIR}/${KORVALIN_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${KORVALIN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${KORVALIN_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${KORVALIN_PACKAGING_DIR}/${KORVALIN_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)

find_program(KORVALIN_RSVG_CONVERT rsvg-convert)
if(KORVALIN_RSVG_CONVERT)
  set(icon_files)
  foreach(size IN LISTS KORVALIN_ICON_SIZES)
    set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}/${KORVALIN_APP_ID}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}
      COMMAND ${KORVALIN_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${KORVALIN_PACKAGING_DIR}/${KORVALIN_APP_ID}.svg
      DEPENDS ${KORVALIN_PACKAGING_DIR}/${KORVALIN_APP_ID}.svg
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND icon_files ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(korvalin_icons ALL DEPENDS ${icon_files})
else()
  message(WARNING "rsvg-convert not found (Debian package librsvg2-bin): only the SVG icon is installed")
endif()

# The bash completion of korvalin-cli, when the source tree has it.
set(KORVALIN_COMPLETION_FILE ${CMAKE_SOURCE_DIR}/data/completion/korvalin-cli)
if(EXISTS ${KORVALIN_COMPLETION_FILE})
  install(FILES ${KORVALIN_COMPLETION_FILE} DESTINATION share/bash-completion/completions)
endif()

# cpack -G DEB: a package for /usr whose dependencies dpkg-shlibdeps derives from the
# libraries the programs link (the Qt 6 and SQLite runtime packages).
set(CPACK_PACKAGE_NAME korvalin)
set(CPACK_PACKAGE_VENDOR "The Korvalin developers")
set(CPACK_PACKAGE_CONTACT "korvalin@example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stock market analysis from daily quotes")
set(CPACK_PACKAGE_DESCRIPTION
    "Imports daily quotes from CSV files into a history database, detects stock splits,\n\
computes trends, money-volume categories, correlated groups and candidate portfolios,\n\
paints the charts, writes an HTML report and back-tests the portfolio picking.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening the report and the help page goes through the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
