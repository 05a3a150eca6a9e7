# What the Windows packages hold beside the programs, and how the installer looks. Windows has no
# system Qt and no compiler runtime: the programs take theirs along. The DLLs go beside the
# programs (Windows looks in a program's own folder first), the plugins into the folders Qt looks
# in beside the program. Named one by one: the cross build has no deployment tool.

# The Qt modules the programs link, and the plugins they load at run time: the window system,
# the one without a screen that vx16t-cli's PDF module asks for (a command-line tool shows no
# window; without it Qt stops the program), the native look, and the image formats of icons and
# pictures.
set(vx16t_windows_qt_modules Core Gui Widgets Network SerialPort Charts)
set(vx16t_windows_qt_plugins
    platforms QWindowsIntegrationPlugin
    platforms QOffscreenIntegrationPlugin
    styles QWindowsVistaStylePlugin
    imageformats QICOPlugin
    imageformats QJpegPlugin
    imageformats QGifPlugin)

foreach(module ${vx16t_windows_qt_modules})
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vx16t)
endforeach()
while(vx16t_windows_qt_plugins)
  list(POP_FRONT vx16t_windows_qt_plugins kind plugin)
  if(NOT TARGET Qt6::${plugin})
    message(FATAL_ERROR "The cross Qt has no plugin ${plugin}: the Windows packages need it")
  endif()
  install(FILES $<TARGET_FILE:Qt6::${plugin}> DESTINATION ${CMAKE_INSTALL_BINDIR}/${kind}
          COMPONENT vx16t)
endwhile()

# mingw-w64's C++ runtime, its exception unwinder and its threads, as the compiler finds them.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not find its runtime ${dll}")
  endif()
  install(FILES ${path} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vx16t)
endforeach()

# The icon of the programs, made from the same drawing as the Linux one; the programs carry it
# as a resource, so that Explorer and the Start menu show it. The cross build has the tools
# (scripts/deps.sh); a build on Windows without them goes without the icon.
set(vx16t_svg ${CMAKE_CURRENT_SOURCE_DIR}/packaging/vx16t.svg)
set(vx16t_ico ${CMAKE_CURRENT_BINARY_DIR}/packaging/vx16t.ico)
find_program(VX16T_RSVG rsvg-convert)
find_program(VX16T_CONVERT NAMES magick convert)
if(VX16T_RSVG AND VX16T_CONVERT)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vx16t_svg})
  set(vx16t_ico_pngs)
  foreach(size 16 24 32 48 64 256)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/packaging/vx16t-${size}.png)
    execute_process(COMMAND ${VX16T_RSVG} -w ${size} -h ${size} -o ${png} ${vx16t_svg}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "rsvg-convert cannot draw ${vx16t_svg} at ${size} pixels")
    endif()
    list(APPEND vx16t_ico_pngs ${png})
  endforeach()
  execute_process(COMMAND ${VX16T_CONVERT} ${vx16t_ico_pngs} ${vx16t_ico} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ImageMagick cannot make ${vx16t_ico}")
  endif()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/packaging/vx16t.rc "1 ICON \"${vx16t_ico}\"\n")
  foreach(program vx16t vx16t-cli)
    target_sources(${program} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/packaging/vx16t.rc)
  endforeach()
  set(CPACK_NSIS_MUI_ICON ${vx16t_ico})
  set(CPACK_NSIS_MUI_UNIICON ${vx16t_ico})
elseif(CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "rsvg-convert and ImageMagick make the Windows icon (scripts/deps.sh)")
else()
  message(STATUS "No rsvg-convert or ImageMagick: the Windows programs go without their icon")
endif()

# The installer: a folder vx16t under Program Files, a Start-menu entry for the
# window, an uninstaller that Windows lists with the version and the icon.
set(CPACK_PACKAGE_INSTALL_DIRECTORY "vx16t")
set(CPACK_PACKAGE_EXECUTABLES vx16t "VX16-T")
set(CPACK_NSIS_DISPLAY_NAME "vx16t ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "vx16t ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALLED_ICON_NAME "${CMAKE_INSTALL_BINDIR}\\\\vx16t.exe")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
