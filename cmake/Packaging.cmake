# Install rules and the Debian package (`make package`).
#
# The game goes where Debian keeps games (/usr/games, manual in section 6);
# the world tool is an ordinary program (/usr/bin, section 1). Configure with
# -DVELLUMARK_GAMES_DIR=bin to put the game beside it.
include(GNUInstallDirs)

set(VELLUMARK_GAMES_DIR "games" CACHE STRING
    "Folder, below the install prefix, that receives the vellumark program")

install(TARGETS vellumark RUNTIME DESTINATION ${VELLUMARK_GAMES_DIR})
if(TARGET vellumark-world)
  install(TARGETS vellumark-world RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Manual pages and documents, compressed as Debian ships them when gzip is
# at hand.
set(VELLUMARK_MAN_PAGES man/vellumark.6)
if(TARGET vellumark-world)
  list(APPEND VELLUMARK_MAN_PAGES man/vellumark-world.1)
endif()
find_program(VELLUMARK_GZIP gzip)
set(VELLUMARK_MAN_OUTPUTS "")
# Installs `source` into `destination`, gzipped (a copy in `copy_dir` of the
# build folder) where gzip is at hand. -n keeps the name and time out of the
# archive, so rebuilds give the same bytes.
function(vellumark_install_compressed source copy_dir destination)
  get_filename_component(name ${source} NAME)
  if(NOT VELLUMARK_GZIP)
    install(FILES ${source} DESTINATION ${destination})
    return()
  endif()
  set(copy ${CMAKE_BINARY_DIR}/${copy_dir}/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${VELLUMARK_GZIP} -9 -n -f ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  install(FILES ${copy}.gz DESTINATION ${destination})
  set(VELLUMARK_MAN_OUTPUTS ${VELLUMARK_MAN_OUTPUTS} ${copy}.gz PARENT_SCOPE)
endfunction()

foreach(page IN LISTS VELLUMARK_MAN_PAGES)
  string(REGEX MATCH "[0-9]$" section ${page})
  vellumark_install_compressed(${PROJECT_SOURCE_DIR}/${page} man ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The documents: the README, the license as a machine-readable copyright
# file (which Debian reads instead of a LICENSE), and a changelog whose
# entry is dated by the release, so rebuilds give the same bytes.
set(VELLUMARK_RELEASE_DATE "Tue, 22 Dec 2026 12:00:00 +0000")
set(CPACK_PACKAGE_CONTACT "Vellumark developers <vellumark@example.org>")
# The package's own revision: 8.6.0-1 is the first package of 8.6.0.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(VELLUMARK_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
configure_file(packaging/changelog.Debian.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(doc ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/packaging/changelog.Debian)
  vellumark_install_compressed(${doc} doc ${CMAKE_INSTALL_DOCDIR})
endforeach()
if(VELLUMARK_MAN_OUTPUTS)
  add_custom_target(vellumark_man_pages ALL DEPENDS ${VELLUMARK_MAN_OUTPUTS})
endif()
# What lintian is told to expect (see the file for why).
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME vellumark)
# Bash completion, where bash-completion looks for it by the command's name.
if(TARGET vellumark-world)
  install(FILES packaging/vellumark-world.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME vellumark-world)
endif()
# The player page that `vellumark-world web` fills with a world (`make web`
# builds it; `make package` does so first).
if(VELLUMARK_WEB_ENABLED)
  install(FILES ${VELLUMARK_PLAYER} DESTINATION ${CMAKE_INSTALL_DATADIR}/vellumark/web OPTIONAL)
endif()
# Walkthroughs of the example world, for `vellumark-world walk`.
file(GLOB VELLUMARK_WALKTHROUGHS ${PROJECT_SOURCE_DIR}/walkthroughs/*.walk)
if(VELLUMARK_WALKTHROUGHS)
  install(FILES ${VELLUMARK_WALKTHROUGHS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
# The pictures the README shows, so its links work from the installed copy.
file(GLOB VELLUMARK_DOC_PICTURES ${PROJECT_SOURCE_DIR}/docs/*.png ${PROJECT_SOURCE_DIR}/docs/*.svg)
if(VELLUMARK_DOC_PICTURES)
  install(FILES ${VELLUMARK_DOC_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
endif()

# The package.
set(CPACK_PACKAGE_NAME vellumark)
set(CPACK_PACKAGE_VENDOR "the Vellumark developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "play and build text adventures in a terminal")
# Lines of at most 79 characters, as Debian's control files want them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Vellumark plays and builds text adventures in a terminal. A world is a"
  "folder of small plain-text files, one per location, that any text editor"
  "can change. The first run in an empty folder writes a small example world"
  "there; builder commands write new locations from inside the game."
  "vellumark-world checks a world, draws its map and replays walkthroughs.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

find_program(VELLUMARK_DPKG_DEB dpkg-deb)
if(VELLUMARK_DPKG_DEB)
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) works the dependencies out from the libraries the
# programs really link, libasound2 among them when the ALSA back end is built
# in. Without it they are stated here, unversioned.
find_program(VELLUMARK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELLUMARK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  if(ALSA_FOUND)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libasound2")
  endif()
endif()

include(CPack)

if(TARGET vellumark_tests)
  target_compile_definitions(vellumark_tests PRIVATE
    VELLUMARK_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}"
    VELLUMARK_CPACK_CONFIG="${CMAKE_BINARY_DIR}/CPackConfig.cmake"
    VELLUMARK_GAMES_DIR="${VELLUMARK_GAMES_DIR}")
  if(TARGET vellumark_man_pages)
    add_dependencies(vellumark_tests vellumark_man_pages)
  endif()
endif()
