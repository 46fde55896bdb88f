# Installs the library, its headers, a CMake package and a pkg-config file.
include(CMakePackageConfigHelpers)

# The Boost that the library is built with, for the package files: consumers
# compile the boost.iostreams headers that streams/FormatLibrary.h includes.
find_package(Boost REQUIRED)
set(PORT_BOOST_VERSION "${Boost_VERSION_MAJOR}.${Boost_VERSION_MINOR}")

install(TARGETS Portability EXPORT PortabilityTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/vexmar DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT PortabilityTargets NAMESPACE Portability::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Portability)

configure_package_config_file(cmake/PortabilityConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/PortabilityConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Portability)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/PortabilityConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/PortabilityConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/PortabilityConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Portability)

# Installed programs find the library in the installed lib folder.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(PORT_TOOL_RPATH "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH port_bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
  set(PORT_TOOL_RPATH "$ORIGIN/${port_bin_to_lib}")
endif()
foreach(tool IN ITEMS vmrutil)
  if(TARGET ${tool})
    set_target_properties(${tool} PROPERTIES INSTALL_RPATH "${PORT_TOOL_RPATH}")
  endif()
endforeach()

# The pkg-config file finds the installation from its own place, so that
# `cmake --install --prefix` and a moved tree keep it right.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(PORT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(PORT_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH port_pc_to_prefix "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" port_pc_to_prefix "${port_pc_to_prefix}")
  set(PORT_PC_PREFIX "\${pcfiledir}/${port_pc_to_prefix}")
  set(PORT_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(PORT_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(PORT_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# Boost outside the compiler's own search path goes into Cflags.
set(PORT_PC_EXTRA_CFLAGS "")
foreach(dir IN LISTS Boost_INCLUDE_DIRS)
  if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(APPEND PORT_PC_EXTRA_CFLAGS " -I${dir}")
  endif()
endforeach()
configure_file(cmake/portability.pc.in ${CMAKE_CURRENT_BINARY_DIR}/portability.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/portability.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
