# The Debian packages, made by CPack's DEB generator from the install rules
# (cpack --config build/CPackConfig.cmake -B build/packages):
#   stashbox          the command in /usr/bin, the module in /usr/lib/stashbox/
#                     where the command looks for it, the man page, the bash
#                     and zsh completions
#   python3-stashbox  the Python package in /usr/lib/python3/dist-packages/,
#                     with its own copy of the module, as the wheel has
# Each has a copyright file and a changelog made from doc/CHANGES.md; the
# libraries they need come from dpkg-shlibdeps on the built files.
set(STASHBOX_DEBIAN_MAINTAINER "stashBox developers <stashbox@example.org>"
    CACHE STRING "The Maintainer of the Debian packages")

set(sbx_deb_dir ${CMAKE_BINARY_DIR}/packaging/debian)
add_custom_command(
  OUTPUT ${sbx_deb_dir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DCHANGES=${CMAKE_SOURCE_DIR}/doc/CHANGES.md -DVERSION=${PROJECT_VERSION}
          -DMAINTAINER=${STASHBOX_DEBIAN_MAINTAINER} -DOUT=${sbx_deb_dir}/changelog.gz
          -P ${CMAKE_SOURCE_DIR}/packaging/debian/make_changelog.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/CHANGES.md ${CMAKE_SOURCE_DIR}/packaging/debian/make_changelog.cmake
  COMMENT "Making the Debian changelog from doc/CHANGES.md"
  VERBATIM)
add_custom_target(stashbox_debian_changelog ALL DEPENDS ${sbx_deb_dir}/changelog.gz)

# Only CPack installs these: a /usr/local install has no Debian documents.
# Component Unspecified is the command's package, python3_debian the
# Python package's (python/CMakeLists.txt); the component "python" is the
# package as `cmake --install` puts it for /usr/local, not packaged.
foreach(component_package Unspecified:stashbox python3_debian:python3-stashbox)
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${sbx_deb_dir}/changelog.gz
          DESTINATION share/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stashbox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the stashBox developers")
set(CPACK_PACKAGE_CONTACT ${STASHBOX_DEBIAN_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/debian/debian_layout.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME stashbox)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
    "save and load values in stashBox files
The stashbox command saves values, written as value text or JSON, into
files of the stashBox format and loads them back, through the stashBox
module itself; it also checks, explains, compares and edits such files.
The package holds the command, the module it loads, its manual page and
completions for bash and zsh.")
if(TARGET _stashbox)
  list(APPEND CPACK_COMPONENTS_ALL python3_debian)
  set(CPACK_DEBIAN_PYTHON3_DEBIAN_PACKAGE_NAME python3-stashbox)
  set(CPACK_DEBIAN_PYTHON3_DEBIAN_PACKAGE_SECTION python)
  # The extension is built for this python3 only.
  math(EXPR sbx_next_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON3_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${sbx_next_minor})")
  set(CPACK_DEBIAN_PYTHON3_DEBIAN_DESCRIPTION
      "stashBox files in Python
The Python package stashbox saves Python values into files of the
stashBox format and loads them back, through the stashBox module itself,
shaped like the standard library's plistlib: loads, load, dumps, dump.")
endif()
include(CPack)
