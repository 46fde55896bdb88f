# The Debian package of the library, the dispatcher component, the
# catalogues, the headers, the CMake and pkg-config files, vmrutil and its
# manual: `make deb` (cpack -G DEB) writes it into <build>/package.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vexmar-portability")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Vexmar")
set(CPACK_PACKAGE_CONTACT "Vexmar Portability maintainers <portability@vexmar.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Portability and utility library of the Vexmar tools, with vmrutil")
set(CPACK_PACKAGE_DESCRIPTION
    "libPortability gives the Vexmar tools strings, messages, command-line parsing, \
installation and environment services, files and streams, processes, components, \
data coding, containers and time. The package holds the library, its message \
dispatcher component and catalogues, the headers with the CMake and pkg-config \
files for building tools against it, and vmrutil, the suite's utility program, \
with its manual page.")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "libs")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The dependencies are the shared libraries the binaries need, as the
# system's dpkg-shlibdeps finds them; the package's own library is found in
# the package's lib folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Building tools against the headers needs the boost.iostreams headers.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libboost-iostreams-dev")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/lib")
# What is installed: the whole installation, not the test fixtures.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
