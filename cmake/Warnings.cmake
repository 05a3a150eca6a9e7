# vx16t_warnings(target [STRICT]): the project's warning set. STRICT adds -Wconversion, for code
# that does byte arithmetic, where a silent narrowing is a real fault.
function(vx16t_warnings target)
  cmake_parse_arguments(ARG "STRICT" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(ARG_STRICT)
    target_compile_options(${target} PRIVATE -Wconversion -Wsign-conversion)
  endif()
  if(VX16T_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
