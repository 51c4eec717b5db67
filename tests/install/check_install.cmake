# Installs the build into a fresh prefix and checks what a desktop needs from it: the
# executable, the menu entry with its fields, and the icon in every size (each PNG really that
# size).  Run by ctest: cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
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
file(REMOVE_RECURSE "${PREFIX}")
