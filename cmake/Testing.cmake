# vx16t_add_test(NAME <layer>.<name> SOURCES ... [LIBS ...] [FUNCTIONS ...] [DEFINITIONS ...]
#                [DEPENDS ...] [ENVIRONMENT ...])
# One Qt Test executable, tst_<layer>_<name>, registered with CTest as <layer>.<name>. With
# FUNCTIONS, each listed test function is a CTest entry of its own (<layer>.<name>.<function>),
# so that slow ones run side by side. Every entry gets a settings folder of its own (no test
# reads or writes a user's settings), the offscreen platform and the C locale, under which the
# programs speak Chinese, their source language, whatever the machine's language (ENVIRONMENT
# can set LC_ALL=en_US.UTF-8 to test the English).
function(vx16t_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;FUNCTIONS;DEFINITIONS;DEPENDS;ENVIRONMENT" ${ARGN})
  string(REPLACE "." "_" executable "tst_${ARG_NAME}")
  qt_add_executable(${executable} ${ARG_SOURCES})
  target_link_libraries(${executable} PRIVATE ${ARG_LIBS} Qt6::Test)
  if(ARG_DEFINITIONS)
    target_compile_definitions(${executable} PRIVATE ${ARG_DEFINITIONS})
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${executable} ${ARG_DEPENDS})
  endif()
  vx16t_warnings(${executable})

  if(ARG_FUNCTIONS)
    set(entries)
    foreach(fn ${ARG_FUNCTIONS})
      add_test(NAME ${ARG_NAME}.${fn} COMMAND ${executable} ${fn})
      list(APPEND entries ${ARG_NAME}.${fn})
    endforeach()
  else()
    add_test(NAME ${ARG_NAME} COMMAND ${executable})
    set(entries ${ARG_NAME})
  endif()
  foreach(entry ${entries})
    set_tests_properties(${entry} PROPERTIES ENVIRONMENT
        "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/config-${entry};QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANGUAGE=;${ARG_ENVIRONMENT}")
  endforeach()
endfunction()
