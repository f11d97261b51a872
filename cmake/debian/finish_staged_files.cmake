# Run by CPack on the staged files before it packs them: what Debian's own tools do to a package
# and CPack leaves undone.
file(GLOB programs ${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*)

# Each compiler's name and version (.comment) is of no use to a program; dh_strip removes it.
foreach(program IN LISTS programs)
  execute_process(COMMAND objcopy --remove-section=.comment ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Depends, from dpkg-shlibdeps, which reads debian/control from the folder it runs in (an empty
# one will do).
set(scratch ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(WRITE ${scratch}/debian/control "")
execute_process(COMMAND dpkg-shlibdeps -O ${programs} WORKING_DIRECTORY ${scratch}
                RESULT_VARIABLE failed OUTPUT_VARIABLE depends ERROR_VARIABLE errors
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE ${scratch})
if(failed)
  message(FATAL_ERROR "dpkg-shlibdeps: ${errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
# A program with packed relocations runs only on glibc 2.36 or later, which its symbol versions
# do not show dpkg-shlibdeps.
foreach(program IN LISTS programs)
  file(STRINGS ${program} packed_relocations REGEX "^GLIBC_ABI_DT_RELR$")
  if(packed_relocations AND depends MATCHES "libc6 \\(>= ([0-9.]+)\\)" AND CMAKE_MATCH_1 VERSION_LESS 2.36)
    string(REPLACE "${CMAKE_MATCH_0}" "libc6 (>= 2.36)" depends "${depends}")
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
