# Installation and the Debian package (make package): both programs, their man pages compressed
# as Debian ships them, the README for users, the machine-readable copyright and the Debian
# changelog. `make install` takes the component maplecards (the programs, the pages, the README);
# the package has the component debian as well.
include(GNUInstallDirs)
# Every install rule without a component of its own, the programs' included.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME maplecards)

set(MAPLECARDS_DEBIAN_RELEASE 1)
set(MAPLECARDS_PACKAGE_VERSION ${PROJECT_VERSION}-${MAPLECARDS_DEBIAN_RELEASE})
set(debian_dir ${PROJECT_SOURCE_DIR}/cmake/debian)

# The changelog's newest entry must be the one for this version: a version raised without an
# entry stops the configuration rather than shipping a changelog that lies.
file(STRINGS ${debian_dir}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^maplecards \\(${MAPLECARDS_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog has no entry for ${MAPLECARDS_PACKAGE_VERSION} at its top")
endif()

# The man pages take the version here; gzip -9n leaves out name and time, so that the compressed
# files are the same on every build.
set(MAPLECARDS_MAN_PAGES)
set(compressed_pages)
foreach(page maplecards maplecards-file)
  configure_file(${PROJECT_SOURCE_DIR}/docs/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  list(APPEND MAPLECARDS_MAN_PAGES ${PROJECT_BINARY_DIR}/man/${page}.1)
  list(APPEND compressed_pages ${PROJECT_BINARY_DIR}/compressed/${page}.1.gz)
endforeach()
set(compressed_docs)
foreach(source ${MAPLECARDS_MAN_PAGES} ${debian_dir}/changelog)
  get_filename_component(name ${source} NAME)
  if(name STREQUAL "changelog")
    set(name changelog.Debian)
  endif()
  set(copy ${PROJECT_BINARY_DIR}/compressed/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND compressed_docs ${copy}.gz)
endforeach()
# The README for users: the project's README without its sections on building, installing and
# developing from the source tree.
set(user_readme ${PROJECT_BINARY_DIR}/doc/README.md)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/doc)
add_custom_command(
  OUTPUT ${user_readme}
  COMMAND awk -v out=${user_readme} -f ${PROJECT_SOURCE_DIR}/cmake/user_readme.awk ${PROJECT_SOURCE_DIR}/README.md
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/user_readme.awk
  VERBATIM)
add_custom_target(installed_docs ALL DEPENDS ${compressed_docs} ${user_readme})

install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${user_readme} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${debian_dir}/copyright ${PROJECT_BINARY_DIR}/compressed/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME maplecards)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MAPLECARDS_DEBIAN_RELEASE})
set(CPACK_PACKAGE_CONTACT "MAPLECARDS developers <maplecards@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal address book for an 80-column colour text terminal")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
MAPLECARDS keeps names, street addresses, telephone numbers, a friend or
business tag, a comment and the date of the last change as fixed-size cards
in the file address.dat in the current directory. It runs full-screen in a
colour text terminal of at least 80 columns and 25 rows, worked through a
pull-down menu bar by keyboard or mouse: add and edit cards, search a field
for any part of a text and browse the hits, dial a card's number through a
modem, print listings and mailing labels, and read the built-in user guide.
.
The companion command maplecards-file exports the cards as vCard or CSV,
imports contacts from phones and mail programs, checks the file, compacts it,
and syncs it both ways with a phone's address book on a CardDAV server
through vdirsyncer.]])
# Depends comes from dpkg-shlibdeps in the script below, which CPack runs on the staged files;
# CPack's own call of it would name libc6 twice.
set(CPACK_PRE_BUILD_SCRIPTS ${debian_dir}/finish_staged_files.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
