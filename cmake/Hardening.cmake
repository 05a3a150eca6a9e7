# Hardened programs, the way Debian builds its packages (the defaults of dpkg-buildflags):
# position-independent executables, full RELRO (the relocations are done at start-up and the
# table is then read-only), a strong stack protector, and libc calls checked for their buffer
# sizes (_FORTIFY_SOURCE) where the optimiser can work those out.
include(CheckPIESupported)
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# Windows programs are relocatable by their format (mingw-w64's linker makes them so by default);
# the check is for ELF.
if(NOT WIN32)
  check_pie_supported(OUTPUT_VARIABLE vx16t_pie_message LANGUAGES CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  else()
    message(WARNING "The linker makes no position-independent executables: ${vx16t_pie_message}")
  endif()
endif()

if(UNIX AND NOT APPLE)
  add_compile_options(-Wformat -Werror=format-security)
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "VX16T_HAVE${flag}" have_flag)
    check_cxx_compiler_flag(${flag} ${have_flag})
    if(${have_flag})
      add_compile_options(${flag})
    endif()
  endforeach()

  # The checked calls need optimisation (glibc warns without it, an error with VX16T_WERROR),
  # and the sanitizers put their own checks on the same functions.
  if(NOT VX16T_SANITIZE)
    add_compile_options(
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()

  check_linker_flag(CXX "LINKER:-z,relro,-z,now" VX16T_HAVE_RELRO_NOW)
  if(VX16T_HAVE_RELRO_NOW)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
  endif()
endif()
