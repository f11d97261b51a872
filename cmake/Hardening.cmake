# The hardening Debian builds its packages with (dpkg-buildflags): fortified libc calls, stack
# protector and clash protection, control-flow protection, position-independent executables and
# read-only relocations bound at start. Included before the folders, so that the flags reach every
# target; the sanitizer build goes without, as its instrumentation does that work.
option(MAPLECARDS_HARDEN "Build with Debian's hardening flags" ON)
if(NOT MAPLECARDS_HARDEN OR MAPLECARDS_SANITIZE)
  return()
endif()

# _FORTIFY_SOURCE needs the optimiser; without it glibc warns and checks nothing.
add_compile_options(
  "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
  -fstack-protector-strong -fstack-clash-protection -fcf-protection)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_link_options(-Wl,-z,relro -Wl,-z,now)
