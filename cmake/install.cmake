# Installing the tools, and packaging them: a Debian package (CPack) from a
# Linux build, a zip for Windows sysops from a Windows build's install. The
# package version is the project's, as in Tolvane's header.
# packaging/make_package.sh makes either package from a release build with
# the flags it wants.

set(PACKAGE_NAME velmar-tools)
set(PACKAGE_MAINTAINER "Velmar tools maintainers <maintainers@velmar-tools.example>"
  CACHE STRING "The package's maintainer, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The velmar-tools developers")
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "areas.bbs and forwards lists from a FidoNet tosser configuration")
# Debian shows the description as it stands, so its lines are kept short.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Two command-line tools for sysops of FidoNet-technology mail systems."
  "Both read the mail tosser's configuration, the velmar.prefs file of"
  "keyword lines, and write a list of the echomail areas it defines:"
  "tolvane writes an areas.bbs file (where each area's messages live, its"
  "tag, the nodes it is exported to), quillet a forwards list of the tags"
  "and their descriptions. Both can keep only the areas of chosen groups"
  "and leave out the template areas.")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # The zip unpacks to one folder: the programs, a README written for
  # Windows users, the example configuration, both manual pages as plain
  # text and the licence, every text with CR LF line ends. The manual pages
  # are rendered here, from the man sources.
  find_program(GROFF_PROGRAM groff REQUIRED)
  set(zip_texts)
  foreach(entry IN ITEMS
      "packaging/windows/README.txt=README.txt"
      "examples/velmar.prefs=velmar.prefs"
      "LICENSE=LICENSE.txt"
      "man/tolvane.1=tolvane.txt"
      "man/quillet.1=quillet.txt")
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 name)
    set(groff_arg)
    if(source MATCHES "^man/")
      set(groff_arg "-DGROFF=${GROFF_PROGRAM}")
    endif()
    set(text "${CMAKE_CURRENT_BINARY_DIR}/zip/${name}")
    add_custom_command(OUTPUT "${text}"
      COMMAND ${CMAKE_COMMAND} "-DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/${source}"
              "-DOUTPUT=${text}" ${groff_arg} -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_text.cmake"
      DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${source}" "${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_text.cmake"
      VERBATIM)
    list(APPEND zip_texts "${text}")
  endforeach()
  add_custom_target(package_docs ALL DEPENDS ${zip_texts})

  install(TARGETS tolvane quillet RUNTIME DESTINATION .)
  install(FILES ${zip_texts} DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(PACKAGE_SYSTEM win32)
  else()
    set(PACKAGE_SYSTEM win64)
  endif()
  # cpack makes the same zip with its files in the order the file system
  # lists them; packaging/make_package.sh makes it from the install, sorted.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "${PACKAGE_NAME}-${PROJECT_VERSION}-${PACKAGE_SYSTEM}")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  include(GNUInstallDirs)
  # The documentation folder is named after the package, not the project,
  # since Debian looks for the copyright file under the package's name.
  set(PACKAGE_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PACKAGE_NAME}")

  # Manual pages and the changelog go out compressed, as Debian wants them;
  # -n keeps the name and time out of the gzip header, so builds compare equal.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(compressed_files)
  foreach(source IN ITEMS man/tolvane.1 man/quillet.1 packaging/changelog)
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/${source}")
    add_custom_command(OUTPUT "${copy}.gz"
      COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/${source}" "${copy}"
      COMMAND "${GZIP_PROGRAM}" -9nf "${copy}"
      DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${source}"
      VERBATIM)
    list(APPEND compressed_files "${copy}.gz")
  endforeach()
  add_custom_target(package_docs ALL DEPENDS ${compressed_files})

  install(TARGETS tolvane quillet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install also drops the sections Debian's own strip drops: the
  # compilers' .comment notes and the bare .note section.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(tool IN ITEMS tolvane quillet)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${tool}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
  install(FILES
      "${CMAKE_CURRENT_BINARY_DIR}/man/tolvane.1.gz"
      "${CMAKE_CURRENT_BINARY_DIR}/man/quillet.1.gz"
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES
      README.md
      packaging/copyright
      "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz"
    DESTINATION ${PACKAGE_DOC_DIR})
  install(FILES examples/velmar.prefs DESTINATION ${PACKAGE_DOC_DIR}/examples)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION comm)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A cross build names the Debian architecture it is for (arm64, say), by
  # default its toolchain file's; a native one leaves it to dpkg.
  set(PACKAGE_ARCHITECTURE "" CACHE STRING
    "The package's Debian architecture (empty: the toolchain file's, or dpkg's own)")
  set(package_architecture "${PACKAGE_ARCHITECTURE}")
  if(NOT package_architecture)
    set(package_architecture "${DEBIAN_ARCHITECTURE}")
  elseif(DEBIAN_ARCHITECTURE AND NOT package_architecture STREQUAL DEBIAN_ARCHITECTURE)
    message(FATAL_ERROR "PACKAGE_ARCHITECTURE ${package_architecture} is not the toolchain's ${DEBIAN_ARCHITECTURE}")
  endif()
  if(package_architecture)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${package_architecture})
  endif()
  # The folders CPack makes itself get the modes Debian expects, whatever
  # the umask of the build.
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
endif()

include(CPack)
