# The installed program and its Debian package (scripts/package).
#
# /usr/lib/orvo holds the program's folder as a build lays it out (orvo, the
# .xls reader, data/ with the module and the modules loaded at first use);
# /usr/bin/orvo points at it. The deployment settings are not in the package:
# data/settings-folder names /etc/orvo, where the administrator puts
# ".env.release", so an upgrade never overwrites them. Fonts Debian ships are
# dependencies, linked into data/fonts, never copies.

include(GNUInstallDirs)

set(ORVO_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/orvo)
set(ORVO_SETTINGS_FOLDER /etc/orvo CACHE STRING "Where an installed program reads its environment file")
set(orvo_packaging_dir ${CMAKE_SOURCE_DIR}/packaging/linux)

install(TARGETS orvo orvo_xls_reader RUNTIME DESTINATION ${ORVO_INSTALL_DIR})
install(TARGETS app orvo_printing_module orvo_barcode_module orvo_zip_module orvo_websocket_module orvo_keychain_module orvo_media orvo_link_preview_module
  LIBRARY DESTINATION ${ORVO_INSTALL_DIR}/data)

file(WRITE ${CMAKE_BINARY_DIR}/packaging/settings-folder "${ORVO_SETTINGS_FOLDER}\n")
install(FILES ${CMAKE_BINARY_DIR}/packaging/settings-folder DESTINATION ${ORVO_INSTALL_DIR}/data)

# The printing fonts, as the build copies them into data/fonts.
set(orvo_print_fonts NotoSans-Regular NotoSans-Bold NotoSansArabic-Regular NotoSansArabic-Bold)
foreach(font IN LISTS orvo_print_fonts)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVO_INSTALL_DIR}/data/fonts\")
    file(CREATE_LINK ../../../../share/fonts/truetype/noto/${font}.ttf
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVO_INSTALL_DIR}/data/fonts/${font}.ttf\" SYMBOLIC)")
endforeach()
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK ../${ORVO_INSTALL_DIR}/orvo \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvo\" SYMBOLIC)")

install(FILES ${orvo_packaging_dir}/orvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
string(TIMESTAMP orvo_release_date "%Y-%m-%d" UTC)
set(ORVO_VERSION ${PROJECT_VERSION})
set(ORVO_RELEASE_DATE ${orvo_release_date})
configure_file(${orvo_packaging_dir}/orvo.metainfo.xml ${CMAKE_BINARY_DIR}/packaging/orvo.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/orvo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${orvo_packaging_dir}/orvo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The raster sizes are drawn from the SVG when the package is made (rsvg-convert).
foreach(size 48 64 128 256)
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps\")
    file(MAKE_DIRECTORY \"\${dir}\")
    execute_process(COMMAND rsvg-convert -w ${size} -h ${size} -o \"\${dir}/orvo.png\" ${orvo_packaging_dir}/orvo.svg
      RESULT_VARIABLE drawn)
    if(NOT drawn EQUAL 0)
      message(FATAL_ERROR \"rsvg-convert could not draw the ${size} px icon\")
    endif()")
endforeach()
install(FILES ${orvo_packaging_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(CODE "
  set(man \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
  file(MAKE_DIRECTORY \"\${man}\")
  execute_process(COMMAND gzip -9n -c ${orvo_packaging_dir}/orvo.1 OUTPUT_FILE \"\${man}/orvo.1.gz\")")
install(FILES ${orvo_packaging_dir}/env.release.example DESTINATION ${CMAKE_INSTALL_DOCDIR})
string(TIMESTAMP ORVO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${orvo_packaging_dir}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
install(CODE "
  set(doc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  execute_process(COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog OUTPUT_FILE \"\${doc}/changelog.gz\")")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvo")
set(CPACK_PACKAGE_CONTACT "Orvo developers <developers@orvo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "point of sale and business management for small businesses")
set(CPACK_PACKAGE_DESCRIPTION "Orvo sells at a point of sale, keeps products and stock per warehouse,
contacts, sales and purchase documents, returns, reports, expenses and
subscriptions, runs restaurant tables with a kitchen display and school
attendance, and has an end-to-end encrypted chat for the team. Business data
lives first on the computer and is synchronised with the business account's
own PostgreSQL server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program opens at run time rather than links: the fonts, the
# platform plugins and the picture formats.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-inter, fonts-noto-core, fonts-material-design-icons-iconfont, qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, gnome-keyring, cups-client")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package CACHE PATH "Where cpack writes the package")
include(CPack)
