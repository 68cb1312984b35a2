# Installing like a Linux desktop program: the binary, the help file in
# share/vantrel, a menu entry, icons and AppStream metadata; and a Debian package.

set(VANTREL_ICON_SIZES 16 32 48 64 128 256)
add_executable(render_icon tools/render_icon.cpp)
target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(VANTREL_ICON_PNGS)
foreach(size ${VANTREL_ICON_SIZES})
  list(APPEND VANTREL_ICON_PNGS ${CMAKE_BINARY_DIR}/icons/vantrel-${size}.png)
endforeach()
add_custom_command(OUTPUT ${VANTREL_ICON_PNGS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
  COMMAND render_icon ${CMAKE_SOURCE_DIR}/src/ui/icons/vantrel.svg ${CMAKE_BINARY_DIR}/icons ${VANTREL_ICON_SIZES}
  DEPENDS render_icon ${CMAKE_SOURCE_DIR}/src/ui/icons/vantrel.svg)
add_custom_target(vantrel_icons ALL DEPENDS ${VANTREL_ICON_PNGS})

install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VANTREL_HELP_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrel)
install(FILES data/vantrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/vantrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES src/ui/icons/vantrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${VANTREL_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/vantrel-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vantrel.png)
endforeach()

set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Design line-art patterns in the manner of curve stitching")
set(CPACK_PACKAGE_CONTACT "Vantrel developers <vantrel@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins, so the library scan cannot see them: the X11 platform and the SVG icons.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, cups-client")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
