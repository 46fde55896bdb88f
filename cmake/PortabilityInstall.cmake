# Installs the library, its headers, a CMake package and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS Portability EXPORT PortabilityTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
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

configure_file(cmake/portability.pc.in ${CMAKE_CURRENT_BINARY_DIR}/portability.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/portability.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
