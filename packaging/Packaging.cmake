# What an installation holds beyond the executable, entry and icons: the AppStream metadata,
# the manual page and the package's documents; then the Debian package made with CPack
# (scripts/package, or `cpack -G DEB` in the build folder).

# Debian keeps manual pages and changelogs gzip-compressed, without a name or time stamp inside
# so that the same source gives the same bytes.
find_program(QUIB_GZIP gzip REQUIRED)
set(QUIB_COMPRESSED)
foreach(pair "resources/quib.1:quib.1.gz" "packaging/changelog:changelog.gz")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 compressed)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${compressed}
                     COMMAND sh -c "${QUIB_GZIP} -9n -c \"$1\" > \"$2\"" sh
                             ${CMAKE_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/${compressed}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND QUIB_COMPRESSED ${CMAKE_BINARY_DIR}/${compressed})
endforeach()
add_custom_target(quib_compressed_docs ALL DEPENDS ${QUIB_COMPRESSED})

install(FILES resources/io.github.quib.Quib.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/quib.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quib)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quib)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quib developers")
set(CPACK_PACKAGE_CONTACT "Quib maintainers <maintainers@users.noreply.c-seed-cb9cdded.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "IRC client with a Korean user interface")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the executable links come from dpkg-shlibdeps; what it loads at run time does
# not show there: the window system plugins, and a font with Hangul for every label.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-nanum | fonts-noto-cjk")
# Qt's own dialog texts (file chooser, standard buttons) in Korean, and a Hangul input method
# with its Qt 6 frontend.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, fcitx5-hangul | ibus-hangul, fcitx5-frontend-qt6 | ibus")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager")
# The long text below the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quib connects to one IRC server and keeps each channel in a window of its
own, with the member list, the channel modes and mIRC colours. It sends
private messages and exchanges direct chats and files with other users over
DCC, also passively and over IPv6.
.
Text is handled in the Korean code page CP949 (a server may be marked as
UTF-8). Connections may be secured with TLS, with SASL login and pinned
certificates; a lost connection is made again and the channels joined again.")
include(CPack)
