# What `cmake --install` puts where, and the Debian package CPack builds from it (make install, make package).
# Every file gets the modes a system package has, whatever the umask of the checkout was.
set(FENNICK_DATA_FILE_MODE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(FENNICK_DATA_FOLDER_MODE OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${FENNICK_DATA_FOLDER_MODE})
# An install builds only what it installs; make install and make package build the game first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS fennick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(folder assets scripts)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/fennick/${folder}
        FILE_PERMISSIONS ${FENNICK_DATA_FILE_MODE} DIRECTORY_PERMISSIONS ${FENNICK_DATA_FOLDER_MODE})
endforeach()

set(FENNICK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${FENNICK_PACKAGING_DIR}/fennick.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications
    PERMISSIONS ${FENNICK_DATA_FILE_MODE})
install(FILES ${FENNICK_PACKAGING_DIR}/fennick.png DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/256x256/apps
    PERMISSIONS ${FENNICK_DATA_FILE_MODE})
# Software centres fetch the screenshot from the web; whoever publishes the package says where it is.
set(FENNICK_SCREENSHOT_URL "https://example.org/fennick/screenshot.png"
    CACHE STRING "Where the published copy of docs/screenshot.png is, for the AppStream metainfo")
configure_file(${FENNICK_PACKAGING_DIR}/fennick.metainfo.xml.in ${PROJECT_BINARY_DIR}/packaging/fennick.metainfo.xml
    @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/fennick.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo
    PERMISSIONS ${FENNICK_DATA_FILE_MODE})

# Debian keeps manual pages and changelogs compressed with gzip -9n (no name, no time stamp: the same bytes
# from every build).
find_program(FENNICK_GZIP gzip REQUIRED)
function(fennick_gzip_file source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${FENNICK_GZIP} -9n -c ${source} > ${output}
        DEPENDS ${source} VERBATIM)
endfunction()
set(FENNICK_MAN_PAGE ${PROJECT_BINARY_DIR}/packaging/fennick.6.gz)
set(FENNICK_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
fennick_gzip_file(${FENNICK_PACKAGING_DIR}/fennick.6 ${FENNICK_MAN_PAGE})
fennick_gzip_file(${FENNICK_PACKAGING_DIR}/changelog ${FENNICK_CHANGELOG})
add_custom_target(fennick_compressed_docs ALL DEPENDS ${FENNICK_MAN_PAGE} ${FENNICK_CHANGELOG})
add_dependencies(fennick fennick_compressed_docs)
install(FILES ${FENNICK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 PERMISSIONS ${FENNICK_DATA_FILE_MODE})
install(FILES ${FENNICK_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR} PERMISSIONS ${FENNICK_DATA_FILE_MODE})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright
    PERMISSIONS ${FENNICK_DATA_FILE_MODE})

# The Debian package: fennick_<version>_amd64.deb with its library dependencies from dpkg-shlibdeps, plus a
# Vulkan driver, which the game loads at run time and no linked library names.
set(FENNICK_PACKAGE_MAINTAINER "Fennick maintainers <maintainers@users.noreply.c-seed-362bf0fd.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fennick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${FENNICK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D arcade game: run the ball past forty scripted tacklers")
# CPack puts the summary first and indents every line itself; an empty line becomes Debian's " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Fennick is a small real-time 3D arcade game with an American-football theme.
The player steers a runner down the field towards the end zone while forty
tacklers, each steered by its own copy of a Lua script, close in. Power-ups
on the field earn short dashes during which no tackler can stop the runner.

The game renders with Vulkan and needs no GPU: Mesa's lavapipe driver draws
it on the CPU.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "mesa-vulkan-drivers | vulkan-icd")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${FENNICK_DATA_FOLDER_MODE})
include(CPack)
