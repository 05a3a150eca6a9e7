# Installation and the Debian packages. `cpack` in a build directory makes two packages, with
# their library dependencies worked out by dpkg-shlibdeps:
#   vx16t      the window and the command-line tool, with the desktop entry, the icons, the
#              AppStream metainfo and the manual pages
#   vx16t-sim  the simulated module, for demos and tests
#   vx16t-serve  the plant service, with its systemd unit and its own system user
# Each install() names the package (the CPack component) its files belong to.
include(GNUInstallDirs)

set(vx16t_package_of_vx16t vx16t)
set(vx16t_package_of_vx16t-cli vx16t)
set(vx16t_package_of_vx16t-sim vx16t-sim)
set(vx16t_package_of_vx16t-serve vx16t-serve)
set(vx16t_packages vx16t vx16t-sim vx16t-serve)

# Directories as Debian wants them, whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The simulated module needs a pseudo-terminal, which Windows lacks, and the plant service runs
# on the plant's Linux machine: the Windows packages hold the window and the command-line tool,
# and the simulator is built there only to keep it building.
if(WIN32)
  set(vx16t_programs vx16t vx16t-cli vx16t-sim)
  set(vx16t_installed_programs vx16t vx16t-cli)
  set(vx16t_packages vx16t)
else()
  set(vx16t_programs vx16t vx16t-cli vx16t-sim vx16t-serve)
  set(vx16t_installed_programs ${vx16t_programs})
endif()

# A stripped install (cpack, `cmake --install --strip`) also drops the compilers' names and notes
# from an installed file (a path under the prefix), as Debian's own packages do.
function(vx16t_strip_notes file component)
  if(CMAKE_STRIP AND NOT WIN32)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
                    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                        --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\")
                  endif()"
            COMPONENT ${component})
  endif()
endfunction()

foreach(program ${vx16t_programs})
  # Every program answers --version with the version of project() above.
  target_compile_definitions(${program} PRIVATE VX16T_VERSION="${PROJECT_VERSION}")
  # Our own libraries are static: an installed program finds the system's libraries where the
  # system keeps them, without the search path next to itself that qt_standard_project_setup sets.
  set_target_properties(${program} PROPERTIES INSTALL_RPATH "")
  if(NOT program IN_LIST vx16t_installed_programs)
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT ${vx16t_package_of_${program}})
  vx16t_strip_notes(${CMAKE_INSTALL_BINDIR}/${program} ${vx16t_package_of_${program}})
endforeach()

# vx16t-cli's modules, which it loads only when needed (the PDF writer, network lines): where the
# program looks for them (VX16T_MODULE_DIR, beside the programs on Windows), with no search path
# of their own.
foreach(module vx16t_pdfmodule vx16t_netmodule)
  set_target_properties(${module} PROPERTIES INSTALL_RPATH "")
  install(TARGETS ${module} LIBRARY DESTINATION ${VX16T_MODULE_DIR}
          COMPONENT ${vx16t_package_of_vx16t-cli})
  vx16t_strip_notes(${VX16T_MODULE_DIR}/$<TARGET_FILE_NAME:${module}>
                    ${vx16t_package_of_vx16t-cli})
endforeach()

if(WIN32)
  include(cmake/WindowsPackage.cmake)
endif()

if(UNIX AND NOT APPLE)
  set(packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/packaging)

  # The history of both packages. Its newest entry must be this version; the date of the
  # release in the metainfo is taken from it.
  file(STRINGS ${packaging}/changelog vx16t_changelog_head LIMIT_COUNT 1)
  if(NOT vx16t_changelog_head MATCHES "^vx16t \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog has no entry for ${PROJECT_VERSION} at its top: "
                        "\"${vx16t_changelog_head}\"")
  endif()
  file(STRINGS ${packaging}/changelog vx16t_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX MATCH ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) " _
               "${vx16t_changelog_trailer}")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${CMAKE_MATCH_2}" month)
  if(month LESS 0)
    message(FATAL_ERROR "packaging/changelog: no date in \"${vx16t_changelog_trailer}\"")
  endif()
  math(EXPR month "${month} + 1")
  math(EXPR day "${CMAKE_MATCH_1}")
  set(VX16T_RELEASE_DATE ${CMAKE_MATCH_3})
  foreach(part month day)
    if(${part} LESS 10)
      string(APPEND VX16T_RELEASE_DATE "-0${${part}}")
    else()
      string(APPEND VX16T_RELEASE_DATE "-${${part}}")
    endif()
  endforeach()

  # The manual pages carry the date of the release, not of the build, so that every build of
  # this source makes the same packages.
  string(REGEX REPLACE "^.*>  " "" vx16t_changelog_date "${vx16t_changelog_trailer}")
  execute_process(COMMAND date -d "${vx16t_changelog_date}" +%s
                  OUTPUT_VARIABLE VX16T_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE date_result)
  if(NOT date_result EQUAL 0)
    message(FATAL_ERROR "packaging/changelog: cannot read the date \"${vx16t_changelog_date}\"")
  endif()

  # Documents as Debian's policy wants them: copyright (machine-readable) and the changelog
  # compressed without a name or time stamp, so that the package is the same from any build.
  find_program(VX16T_GZIP gzip REQUIRED)
  set(changelogs)
  foreach(package ${vx16t_packages})
    set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${package})
    add_custom_command(
        OUTPUT ${generated}/${package}/changelog.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${packaging}/changelog ${generated}/${package}/changelog
        COMMAND ${VX16T_GZIP} -9nf ${generated}/${package}/changelog
        DEPENDS ${packaging}/changelog
        VERBATIM)
    list(APPEND changelogs ${generated}/${package}/changelog.gz)
    install(FILES ${packaging}/copyright ${generated}/${package}/changelog.gz
            DESTINATION ${docdir} COMPONENT ${package})
    if(EXISTS ${packaging}/${package}.lintian-overrides)
      install(FILES ${packaging}/${package}.lintian-overrides
              DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
              COMPONENT ${package})
    endif()
  endforeach()
  add_custom_target(vx16t-changelogs ALL DEPENDS ${changelogs})

  # Manual pages made from each program's --help and --version at build time, so that they list
  # the options the program has; in English, the language of the manual's own sections. The programs run without a display, and in a sanitizer build
  # without the leak check (Qt keeps some memory to the end on purpose).
  find_program(VX16T_HELP2MAN help2man)
  if(VX16T_HELP2MAN)
    set(vx16t_man_name_vx16t "configure and test the VX16-T thermocouple module")
    set(vx16t_man_name_vx16t-cli "the VX16-T thermocouple module's operations from the command line")
    set(vx16t_man_name_vx16t-sim "a simulated VX16-T thermocouple module on a pseudo-terminal")
    set(vx16t_man_name_vx16t-serve "poll a plant's VX16-T modules and publish to MQTT and Prometheus")
    set(manpages)
    foreach(program vx16t vx16t-cli vx16t-sim vx16t-serve)
      set(page ${generated}/man/${program}.1)
      add_custom_command(
          OUTPUT ${page}.gz
          COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/man
          # By its bare name, so that the usage line says "vx16t", not the build's path.
          COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                  --unset=QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 LC_ALL=C.UTF-8
                  SOURCE_DATE_EPOCH=${VX16T_SOURCE_DATE_EPOCH}
                  "PATH=$<TARGET_FILE_DIR:${program}>:$ENV{PATH}"
                  ${VX16T_HELP2MAN} --no-info --section=1 --name=${vx16t_man_name_${program}}
                  "--help-option=--lang en --help"
                  --include=${packaging}/${program}.h2m --output=${page} ${program}
          COMMAND ${VX16T_GZIP} -9nf ${page}
          DEPENDS ${program} ${packaging}/${program}.h2m
          COMMENT "Writing the manual page of ${program}"
          VERBATIM)
      list(APPEND manpages ${page}.gz)
      install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
              COMPONENT ${vx16t_package_of_${program}})
    endforeach()
    add_custom_target(vx16t-manpages ALL DEPENDS ${manpages})
  else()
    message(STATUS "help2man not found: no manual pages (scripts/deps.sh installs it)")
  endif()

  # The plant service's unit (off until enabled), where Debian 12 keeps the units of its
  # packages, and an example configuration.
  install(FILES ${packaging}/serve/vx16t-serve@.service DESTINATION /lib/systemd/system
          COMPONENT vx16t-serve)
  install(FILES ${packaging}/serve/plant.json
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vx16t-serve/examples COMPONENT vx16t-serve)

  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/vx16t.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT vx16t)
  configure_file(${packaging}/example.kelvaro.vx16t.metainfo.xml.in
                 ${generated}/example.kelvaro.vx16t.metainfo.xml @ONLY)
  install(FILES ${generated}/example.kelvaro.vx16t.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT vx16t)
  install(FILES ${packaging}/vx16t.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT vx16t)

  # The icon is the window's own, drawn by the tool's code and written out as PNG files at build
  # time, so the desktop's menu shows the same picture as the window.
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
  install(DIRECTORY ${vx16t_icon_dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT vx16t)
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
else()
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_PACKAGE_NAME vx16t)
set(CPACK_PACKAGE_VENDOR "Kelvaro")
set(CPACK_PACKAGE_CONTACT "Kelvaro <support@kelvaro.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.kelvaro.example")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${vx16t_packages})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the package summary above each package's description unless the summary is CPack's
# own default; each package here has its own first line (its synopsis) in its description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")

set(CPACK_DEBIAN_VX16T_PACKAGE_NAME vx16t)
set(CPACK_DEBIAN_VX16T_PACKAGE_SHLIBDEPS ON)
# Not found by dpkg-shlibdeps: Qt loads its window-system plugin and its Chinese for the standard
# dialogs at run time, and the windows need a CJK font for their Chinese texts. The window asks
# for a Song/Ming face, and its captions hold "℃": AR PL UMing and Noto Serif CJK have both,
# WenQuanYi Micro Hei is sans and has no "℃", so it is no alternative.
set(CPACK_DEBIAN_VX16T_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-arphic-uming | fonts-noto-cjk")
set(CPACK_DEBIAN_VX16T_PACKAGE_SUGGESTS vx16t-sim)
set(CPACK_COMPONENT_VX16T_DESCRIPTION
    "configuration and test tool for the VX16-T thermocouple module
A desktop tool with which a technician configures and tests the VX16-T, an
eight-channel thermocouple transmitter module that answers Modbus RTU on a
serial line: station address, line rate, stop bits, parity, the eight
temperatures and offsets, and a scan of ports and line rates, with every frame
shown. The command-line tool vx16t-cli does the same for scripts and
production lines.")

set(CPACK_DEBIAN_VX16T-SIM_PACKAGE_NAME vx16t-sim)
set(CPACK_DEBIAN_VX16T-SIM_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_VX16T-SIM_DESCRIPTION
    "simulated VX16-T thermocouple module on a pseudo-terminal
A stand-in for the VX16-T, an eight-channel thermocouple transmitter module
that answers Modbus RTU, on a pseudo-terminal: for demonstrations of vx16t
and for tests, with ways to misbehave on purpose (late or split replies, bad
checksums, silence, noise, exception replies).")
set(CPACK_DEBIAN_VX16T-SERVE_PACKAGE_NAME vx16t-serve)
set(CPACK_DEBIAN_VX16T-SERVE_PACKAGE_SHLIBDEPS ON)
# adduser: the postinst makes the service's user.
set(CPACK_DEBIAN_VX16T-SERVE_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_VX16T-SERVE_PACKAGE_SUGGESTS "mosquitto, mosquitto-clients, prometheus")
set(CPACK_DEBIAN_VX16T-SERVE_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/packaging/serve/postinst)
set(CPACK_COMPONENT_VX16T-SERVE_DESCRIPTION
    "plant service publishing VX16-T temperatures to MQTT and Prometheus
A service that polls every VX16-T thermocouple module on a plant's serial
lines and gateways, one request on each line at a time and all lines at once,
and publishes each poll to an MQTT broker (a topic per channel, a JSON message
per module, a retained status per module and for the service) and serves
Prometheus metrics on /metrics. A systemd unit, off by default, runs it as its
own user for a named configuration.")
include(CPack)

# Builds both packages from a release build of this source and checks them: contents,
# dependencies, lintian, the desktop entry, the metainfo, the manual pages, --version and the
# hardening of the programs.
if(VX16T_TESTS AND UNIX AND NOT APPLE)
  add_test(NAME install.Package
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-package.sh
                   ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/package)
  set_tests_properties(install.Package PROPERTIES TIMEOUT 600)
endif()
