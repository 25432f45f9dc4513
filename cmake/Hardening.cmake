# The hardening that dpkg-buildflags gives a Debian package (with
# hardening=+all): stack protector, fortified libc calls, format checks,
# position-independent executables, read-only relocations bound at start.
# On for every build but the sanitizer and fuzz builds, whose
# instrumentation does the checking there; -DSELKORA_HARDENING=OFF leaves the
# flags to CFLAGS, CXXFLAGS and LDFLAGS alone.
if(SELKORA_SANITIZE OR SELKORA_FUZZ)
  set(hardening_default OFF)
else()
  set(hardening_default ON)
endif()
option(SELKORA_HARDENING "Compile and link with Debian's hardening flags" ${hardening_default})

if(SELKORA_HARDENING)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # glibc fortifies only an optimised build (and warns in any other); a
  # level of the caller's own (CPPFLAGS as dpkg-buildflags sets them, or
  # _FORTIFY_SOURCE=3) stands.
  if(NOT "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
