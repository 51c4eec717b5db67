# Installs the build into a fresh prefix and checks what a desktop needs from it: the
# executable, the menu entry with its fields, the icon in every size (each PNG really that
# size), the AppStream metadata software centres show and the manual page.
# Run by ctest: cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=... -P check_install.cmake
cmake_policy(SET CMP0007 NEW)  # a desktop entry's ";" lists keep their empty ends
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

if(NOT EXISTS "${PREFIX}/bin/quib" OR IS_DIRECTORY "${PREFIX}/bin/quib")
  message(FATAL_ERROR "no ${PREFIX}/bin/quib")
endif()

set(entry "${PREFIX}/share/applications/quib.desktop")
if(NOT EXISTS "${entry}")
  message(FATAL_ERROR "no ${entry}")
endif()
file(STRINGS "${entry}" lines ENCODING UTF-8)
list(GET lines 0 first)
if(NOT first STREQUAL "[Desktop Entry]")
  message(FATAL_ERROR "${entry} does not start with [Desktop Entry]")
endif()
foreach(wanted "Type=Application" "Name=Quib" "Exec=quib" "Icon=quib"
               "Categories=Network;IRCClient;Chat;")
  list(FIND lines "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${entry} lacks the line ${wanted}")
  endif()
endforeach()
foreach(key "Name\\[ko\\]" "GenericName" "GenericName\\[ko\\]" "Comment" "Comment\\[ko\\]")
  set(matching ${lines})
  list(FILTER matching INCLUDE REGEX "^${key}=..*")
  if(NOT matching)
    message(FATAL_ERROR "${entry} lacks a ${key} line with a value")
  endif()
endforeach()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE valid OUTPUT_VARIABLE said
                  ERROR_VARIABLE said)
  if(NOT valid EQUAL 0 OR said MATCHES "error")
    message(FATAL_ERROR "desktop-file-validate: ${said}")
  endif()
endif()

foreach(size 16 32 48 64 128 256)
  set(icon "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/quib.png")
  if(NOT EXISTS "${icon}")
    message(FATAL_ERROR "no ${icon}")
  endif()
  # The PNG signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
  file(READ "${icon}" signature HEX LIMIT 8)
  file(READ "${icon}" width HEX OFFSET 16 LIMIT 4)
  file(READ "${icon}" height HEX OFFSET 20 LIMIT 4)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${icon} is not a ${size}x${size} PNG (${width}x${height})")
  endif()
endforeach()

# The AppStream metadata: valid, about this program's entry and executable, and its newest
# release is the version being installed.
set(metainfo "${PREFIX}/share/metainfo/io.github.quib.Quib.metainfo.xml")
if(NOT EXISTS "${metainfo}")
  message(FATAL_ERROR "no ${metainfo}")
endif()
file(READ "${metainfo}" xml)
foreach(wanted "<id>io.github.quib.Quib</id>"
               "<launchable type=\"desktop-id\">quib.desktop</launchable>"
               "<binary>quib</binary>" "<release version=\"${VERSION}\"")
  string(FIND "${xml}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${metainfo} lacks ${wanted}")
  endif()
endforeach()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}"
                  RESULT_VARIABLE valid OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT valid EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${said}")
  endif()
endif()

# The manual page, gzip-compressed, for section 1, naming this version.
set(manual "${PREFIX}/share/man/man1/quib.1.gz")
if(NOT EXISTS "${manual}")
  message(FATAL_ERROR "no ${manual}")
endif()
file(READ "${manual}" magic HEX LIMIT 2)
if(NOT magic STREQUAL "1f8b")
  message(FATAL_ERROR "${manual} is not gzip-compressed")
endif()
execute_process(COMMAND gzip -dc "${manual}" OUTPUT_VARIABLE page RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0 OR NOT page MATCHES "^\\.TH QUIB 1 \"[^\"]+\" \"Quib ${VERSION}\"")
  message(FATAL_ERROR "${manual} does not start with .TH QUIB 1 for Quib ${VERSION}")
endif()
find_program(MAN man)
if(MAN)
  execute_process(COMMAND "${MAN}" --warnings -E UTF-8 -l "${manual}"
                  OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE shown)
  if(NOT shown EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man -l ${manual}: ${warnings}")
  endif()
endif()

file(REMOVE_RECURSE "${PREFIX}")
