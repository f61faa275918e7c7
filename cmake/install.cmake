# What `cmake --install` puts in place, in the GNU layout: the library with its soname links,
# the public headers (under include/velquin, which the pkg-config file and the CMake package
# name), the command-line tool and its manual page, the launcher, velquin.pc and the CMake package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELQUIN_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/velquin)
target_include_directories(velquin INTERFACE $<INSTALL_INTERFACE:${VELQUIN_INSTALL_INCLUDEDIR}>)

install(TARGETS velquin EXPORT velquinTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development)
install(FILES ${VELQUIN_PUBLIC_HEADERS} ${PROJECT_BINARY_DIR}/include/velquin_version.h
  DESTINATION ${VELQUIN_INSTALL_INCLUDEDIR})
install(FILES ${VELQUIN_RTF_HEADERS} DESTINATION ${VELQUIN_INSTALL_INCLUDEDIR}/rtfwriter)

# The tool finds the library beside it in any prefix; in the system's library folders no run
# path is needed.
list(FIND CMAKE_C_IMPLICIT_LINK_DIRECTORIES ${CMAKE_INSTALL_FULL_LIBDIR} system_libdir)
if(system_libdir EQUAL -1)
  file(RELATIVE_PATH libdir_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(velquin_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${libdir_from_bin}")
endif()
install(TARGETS velquin_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The launcher looks for its plug-in folders (dll/, PlugDll/) beside its executable, so it gets
# a folder of its own rather than the shared bin folder.
install(TARGETS launcher RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/velquin)

include(${PROJECT_SOURCE_DIR}/cmake/manual.cmake)
install(FILES ${VELQUIN_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The pkg-config file names the library only: its own dependencies are its business, and a
# host's link line must not put libpoppler before it.
# It finds the prefix from its own place, so a prefix given to `cmake --install` holds too.
file(RELATIVE_PATH VELQUIN_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" VELQUIN_PC_PREFIX_FROM_PCDIR "${VELQUIN_PC_PREFIX_FROM_PCDIR}")
set(VELQUIN_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
set(VELQUIN_PC_INCLUDEDIR "\${prefix}/${VELQUIN_INSTALL_INCLUDEDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/velquin.pc.in ${PROJECT_BINARY_DIR}/velquin.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/velquin.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(VELQUIN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/velquin)
install(EXPORT velquinTargets NAMESPACE velquin:: DESTINATION ${VELQUIN_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/velquinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/velquinConfig.cmake INSTALL_DESTINATION ${VELQUIN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/velquinConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/velquinConfig.cmake ${PROJECT_BINARY_DIR}/velquinConfigVersion.cmake
  DESTINATION ${VELQUIN_CMAKE_DIR})
