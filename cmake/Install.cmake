# Installation and the Debian package: the three programs, the desktop entry and the icon.
# `cpack` in a build directory makes vx16t_<version>_<arch>.deb with its library dependencies
# worked out by dpkg-shlibdeps.
include(GNUInstallDirs)

foreach(program vx16t vx16t-cli vx16t-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Windows has no system Qt: the install also gets the Qt libraries and plugins it needs.
    if(WIN32)
      qt_generate_deploy_app_script(TARGET ${program} FILENAME_VARIABLE deploy_script
                                    NO_UNSUPPORTED_PLATFORM_ERROR)
      install(SCRIPT ${deploy_script})
    endif()
  endif()
endforeach()

if(UNIX AND NOT APPLE)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/vx16t.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  # The icon is the window's own, drawn by the tool's code and written out as PNG files at build
  # time, so the desktop's menu shows the same picture as the window.
  if(TARGET vx16t_ui AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src/ui/IconExport.cpp)
    set(vx16t_icon_sizes 16 24 32 48 64 128 256)
    set(vx16t_icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor)
    qt_add_executable(vx16t-icon-export ${CMAKE_CURRENT_SOURCE_DIR}/src/ui/IconExport.cpp)
    target_link_libraries(vx16t-icon-export PRIVATE vx16t_ui)
    vx16t_warnings(vx16t-icon-export)
    set(vx16t_icon_files)
    foreach(size ${vx16t_icon_sizes})
      list(APPEND vx16t_icon_files ${vx16t_icon_dir}/${size}x${size}/apps/vx16t.png)
    endforeach()
    add_custom_command(
        OUTPUT ${vx16t_icon_files}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:vx16t-icon-export> ${vx16t_icon_dir} ${vx16t_icon_sizes}
        DEPENDS vx16t-icon-export
        COMMENT "Writing the icon of vx16t as PNG files")
    add_custom_target(vx16t-icons ALL DEPENDS ${vx16t_icon_files})
    install(DIRECTORY ${vx16t_icon_dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  endif()
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_PACKAGE_NAME vx16t)
set(CPACK_PACKAGE_VENDOR "Kelvaro")
set(CPACK_PACKAGE_CONTACT "Kelvaro <support@kelvaro.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "http://www.kelvaro.example")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop tool with which a technician configures and tests the VX16-T, an eight-channel
thermocouple transmitter module that answers Modbus RTU on a serial line, with a command-line
tool for scripts and a simulated module for demos and tests.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not found by dpkg-shlibdeps: Qt loads its window-system plugin at run time, and the windows want
# a CJK font for their Chinese texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming | fonts-wqy-microhei")
include(CPack)

# Builds the package from this build and checks what it holds.
if(VX16T_TESTS AND UNIX AND NOT APPLE)
  set(vx16t_packaged_programs)
  foreach(program vx16t vx16t-cli vx16t-sim)
    if(TARGET ${program})
      list(APPEND vx16t_packaged_programs ${program})
    endif()
  endforeach()
  add_test(NAME install.Package
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-package.sh ${CMAKE_BINARY_DIR}
                   ${vx16t_packaged_programs})
  set_tests_properties(install.Package PROPERTIES TIMEOUT 120)
endif()
