# Installing like a Linux desktop program: the binary, the help file in
# share/vantrel, a menu entry, icons, AppStream metadata, a manual page, the
# copyright and changelog in share/doc/vantrel; and a Debian package.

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
install(FILES ${VANTREL_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrel/examples)
install(FILES data/org.vantrel.vantrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/org.vantrel.vantrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The design file type; the package's trigger updates the MIME database, a plain install does it here.
install(FILES data/vantrel.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME org.vantrel.vantrel.xml)
install(CODE "
  set(mime \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
  find_program(UPDATE_MIME update-mime-database)
  if(UPDATE_MIME AND \"\$ENV{DESTDIR}\" STREQUAL \"\" AND NOT mime MATCHES \"/_CPack_Packages/\")
    execute_process(COMMAND \${UPDATE_MIME} \${mime})
  endif()")
install(FILES src/ui/icons/vantrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${VANTREL_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/vantrel-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vantrel.png)
endforeach()

# The manual page and the changelog go compressed, without a time stamp in the gzip header.
set(VANTREL_GZIPPED ${CMAKE_BINARY_DIR}/doc/vantrel.1.gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${VANTREL_GZIPPED}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/data/vantrel.1 > ${CMAKE_BINARY_DIR}/doc/vantrel.1.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/vantrel.1 ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(vantrel_docs ALL DEPENDS ${VANTREL_GZIPPED})
install(FILES ${CMAKE_BINARY_DIR}/doc/vantrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantrel)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Design line-art patterns in the manner of curve stitching")
set(CPACK_PACKAGE_CONTACT "Vantrel developers <developers@vantrel.org>")
set(CPACK_PACKAGE_DESCRIPTION "Straight lines that join evenly spaced points on two edges envelop a curve.
Vantrel lets you pick one of twenty elements (squares, a circle, hexagons,
pentagons and stars), fill its numbered areas with line families in any
colour and line count, choose the cells of a pattern grid of up to 10 by 10,
and show the tiled pattern over the whole screen or print it.
.
Designs are kept in files, with undo and redo and recovery after a crash;
twelve example designs come with it. The pattern exports as SVG (a layer per
colour), PDF or PNG, and turns into a stitching template: numbered hole
sheets at true size, the stitches thread by thread, and the thread each
colour needs, played back stitch by stitch in Stitch Along. Exports and
templates also run from the command line without a display. The window works
from the keyboard, zooms, follows light and dark themes, and has help for
every feature.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vantrel.org/")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins, so the library scan cannot see them: the X11 platform and the SVG icons.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, cups-client")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
