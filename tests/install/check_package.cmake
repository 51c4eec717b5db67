# Builds the Debian package from a built tree with CPack and checks it: its name, the fields a
# package manager reads (the library dependencies found by dpkg-shlibdeps among them), and that
# it holds the program, its menu entry, icons, AppStream metadata, manual page and documents,
# owned by root, in /usr and nowhere else.  Skipped where the Debian tools are missing.
# Run by ctest: cmake -DBUILD_DIR=... -DOUT=... -DCPACK=... -DVERSION=... -P check_package.cmake
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG dpkg)
find_program(SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG OR NOT SHLIBDEPS)
  message("SKIPPED: no dpkg-deb / dpkg-shlibdeps here")
  return()
endif()

file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${OUT}"
                RESULT_VARIABLE made OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${said}")
endif()
execute_process(COMMAND "${DPKG}" --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB debs "${OUT}/*.deb")
set(deb "${OUT}/quib_${VERSION}_${arch}.deb")
if(NOT debs STREQUAL deb)
  message(FATAL_ERROR "expected only ${deb}, cpack made: ${debs}")
endif()

function(field name out)
  execute_process(COMMAND "${DPKG_DEB}" --field "${deb}" ${name} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
field(Package package)
field(Version version)
field(Architecture architecture)
field(Depends depends)
field(Maintainer maintainer)
field(Description description)
if(NOT package STREQUAL "quib" OR NOT version STREQUAL "${VERSION}" OR NOT architecture STREQUAL "${arch}")
  message(FATAL_ERROR "control says ${package} ${version} ${architecture}")
endif()
if(NOT maintainer MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "Maintainer is not \"name <address>\": ${maintainer}")
endif()
if(NOT description MATCHES "\n .")
  message(FATAL_ERROR "the description has no long text: ${description}")
endif()
# From dpkg-shlibdeps (the linked libraries, with versions), and by hand what is loaded at run
# time: the window system plugins and a Korean font.
foreach(wanted "libc6 \\(>= " "libqt6widgets6 \\(>= " "libqt6core6 \\(>= " "libssl3 \\(>= "
               "libicu[0-9]+ \\(>= " "libqt6keychain1 \\(>= " "qt6-qpa-plugins"
               "fonts-nanum \\| fonts-noto-cjk")
  if(NOT depends MATCHES "${wanted}")
    message(FATAL_ERROR "Depends lacks ${wanted}: ${depends}")
  endif()
endforeach()

execute_process(COMMAND "${DPKG_DEB}" --contents "${deb}" OUTPUT_VARIABLE listing)
string(REPLACE "\n" ";" entries "${listing}")
set(paths)
foreach(entry ${entries})
  # "-rwxr-xr-x root/root 123 2026-12-13 12:00 ./usr/bin/quib"
  if(NOT entry MATCHES "^([-dl])([-rwxst]+) ([^ ]+) +[0-9]+ [^ ]+ [^ ]+ (\\./[^ ]*)")
    continue()
  endif()
  set(mode "${CMAKE_MATCH_2}")
  set(owner "${CMAKE_MATCH_3}")
  set(path "${CMAKE_MATCH_4}")
  list(APPEND paths "${path}")
  if(NOT owner STREQUAL "root/root")
    message(FATAL_ERROR "${path} belongs to ${owner}")
  endif()
  string(SUBSTRING "${mode}" 4 1 groupWrite)
  string(SUBSTRING "${mode}" 7 1 otherWrite)
  if(groupWrite STREQUAL "w" OR otherWrite STREQUAL "w")
    message(FATAL_ERROR "${path} may be written by others: ${mode}")
  endif()
  if(NOT path MATCHES "^\\./(usr(/.*)?)?$" OR path MATCHES "^\\./usr/local")
    message(FATAL_ERROR "${path} is outside /usr")
  endif()
endforeach()
set(wanted ./usr/bin/quib ./usr/share/applications/quib.desktop
    ./usr/share/metainfo/io.github.quib.Quib.metainfo.xml ./usr/share/man/man1/quib.1.gz
    ./usr/share/doc/quib/copyright ./usr/share/doc/quib/changelog.gz)
foreach(size 16 32 48 64 128 256)
  list(APPEND wanted ./usr/share/icons/hicolor/${size}x${size}/apps/quib.png)
endforeach()
foreach(path ${wanted})
  list(FIND paths "${path}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${path}; it holds: ${paths}")
  endif()
endforeach()

# The executable is stripped: no debugging sections left in it.
execute_process(COMMAND "${DPKG_DEB}" --extract "${deb}" "${OUT}/root" RESULT_VARIABLE extracted)
if(NOT extracted EQUAL 0)
  message(FATAL_ERROR "dpkg-deb --extract failed")
endif()
find_program(READELF readelf)
if(READELF)
  execute_process(COMMAND "${READELF}" --section-headers "${OUT}/root/usr/bin/quib"
                  OUTPUT_VARIABLE sections)
  if(sections MATCHES "\\.debug_|\\.symtab")
    message(FATAL_ERROR "/usr/bin/quib is not stripped")
  endif()
endif()
file(REMOVE_RECURSE "${OUT}")
